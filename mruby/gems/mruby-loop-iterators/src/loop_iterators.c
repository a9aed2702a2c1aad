/*
 * The loops people write other than over an Array, as CRuby's methods:
 * Integer#times, upto and downto, Range#each over Integers, and Hash#each
 * (each_pair), each_key and each_value. In mruby 3.3 they are Ruby methods
 * that call their block with block.call from a loop of their own; here the
 * block is called through mrb_block_loop (the project's patch
 * vm-block-loop-of-a-c-method), as Array#reject's in mruby-array-reject:
 * called from Ruby code, the method's frame stays and the VM runs the block
 * above it with no C frame between (Fiber.yield works in it), and each
 * value the block returns goes to the method's step, which gives the next
 * argument or ends the loop with the method's value.
 *
 * What C does not count itself (a receiver or bound past a 64-bit Integer,
 * a Float bound, a Range of anything but Integers) goes on in mruby's own
 * Ruby method, kept from before this gem replaced it and run in the same
 * frame (mrb_exec_irep, no C frame either): those keep today's answers.
 *
 * Hash's loops walk the keys and values as they were when the loop began,
 * as mruby 3.3's do (CRuby raises when the block adds a key, and skips
 * the keys it deletes): two Arrays, which ObjectSpace finds as it found
 * mruby's, and which the steps read as they find them. The pass's values
 * live in mrb_block_loop's VM stack slots, which the collector sees.
 */
#include <math.h>

#include <mruby.h>
#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/hash.h>
#include <mruby/internal.h>
#include <mruby/numeric.h>
#include <mruby/presym.h>
#include <mruby/proc.h>
#include <mruby/range.h>
#include <mruby/variable.h>
#include <mruby/version.h>

#if MRUBY_RELEASE_MAJOR != SIEVE_MRUBY_RELEASE_MAJOR || MRUBY_RELEASE_MINOR != SIEVE_MRUBY_RELEASE_MINOR
/* mrb_block_loop and mrb_exec_irep rest on how the project's release
   (mruby/X.Y/) calls blocks and methods; another release needs its own
   look (and the semantics table run). */
#error "mruby-loop-iterators is built into another mruby release than the project's"
#endif
#ifdef MRB_NO_FLOAT
/* Float bounds are counted as CRuby counts them */
#error "mruby-loop-iterators is written for an mruby with Float"
#endif
#ifndef MRB_USE_BIGINT
/* an endless Range counts on past the 64-bit Integers */
#error "mruby-loop-iterators needs mruby-bigint"
#endif
#ifndef MRB_BLOCK_LOOP_VALS
#error "mruby-loop-iterators needs the project's patch vm-block-loop-of-a-c-method"
#endif

/* A count's pass: the receiver (the method's value), the Integer the block
   got last, and the last one it gets. */
enum { COUNT_SELF, COUNT_AT, COUNT_LAST, COUNT_VALS };
/* A count that never ends (an endless Range, a NaN or infinite bound): the
   method's value, the Integer the block got last, and the way it goes. */
enum { ENDLESS_SELF, ENDLESS_AT, ENDLESS_UNIT, ENDLESS_VALS };
/* A Hash's pass: the hash, its keys and values as the pass began, and the
   index of the pair (or key, or value) the block got last. */
enum { PAIRS_SELF, PAIRS_KEYS, PAIRS_VALUES, PAIRS_INDEX, PAIRS_VALS };
mrb_static_assert2(COUNT_VALS <= MRB_BLOCK_LOOP_VALS && ENDLESS_VALS <= MRB_BLOCK_LOOP_VALS &&
                   PAIRS_VALS <= MRB_BLOCK_LOOP_VALS, "a pass has more values than mrb_block_loop keeps");

/* The steps run on every block call; the build's profile, trained on
   sieve's script, finds them cold and would call their helpers. */
#if defined(__GNUC__) || defined(__clang__)
#define ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define ALWAYS_INLINE inline
#endif

/* mrb_int_value, with the common case in line: word boxing's boxes an
   Integer past the immediate ones out of line, and so its test. */
static ALWAYS_INLINE mrb_value
int_value(mrb_state *mrb, mrb_int i)
{
  return FIXABLE(i) ? mrb_fixnum_value(i) : mrb_int_value(mrb, i);
}

static mrb_bool
count_up_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  mrb_int i = mrb_integer(pass[COUNT_AT]);

  (void)result;
  if (i >= mrb_integer(pass[COUNT_LAST])) {
    *next = pass[COUNT_SELF];
    return FALSE;
  }
  /* the block may have assigned to its parameter: the count is its own */
  pass[COUNT_AT] = *next = int_value(mrb, i + 1);
  return TRUE;
}

static mrb_bool
count_down_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  mrb_int i = mrb_integer(pass[COUNT_AT]);

  (void)result;
  if (i <= mrb_integer(pass[COUNT_LAST])) {
    *next = pass[COUNT_SELF];
    return FALSE;
  }
  pass[COUNT_AT] = *next = int_value(mrb, i - 1);
  return TRUE;
}

/* Never ends but by break, return or raise; past the 64-bit Integers the
   count goes on in bigints, as Ruby's Integer#+ would. */
static mrb_bool
endless_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  mrb_value at = pass[ENDLESS_AT], one = mrb_fixnum_value(1);
  mrb_bool up = mrb_integer(pass[ENDLESS_UNIT]) > 0;

  (void)result;
  if (mrb_integer_p(at)) {
    /* past the 64-bit Integers a bigint */
    at = up ? mrb_int_add(mrb, at, one) : mrb_int_sub(mrb, at, one);
  }
  else {
    at = up ? mrb_bint_add(mrb, at, one) : mrb_bint_sub(mrb, at, one);
  }
  pass[ENDLESS_AT] = *next = at;
  return TRUE;
}

static mrb_value
endless(mrb_state *mrb, mrb_value self, mrb_value block, mrb_value first, mrb_int unit)
{
  mrb_value pass[MRB_BLOCK_LOOP_VALS] = {mrb_nil_value()};

  pass[ENDLESS_SELF] = self;
  pass[ENDLESS_AT] = first;
  pass[ENDLESS_UNIT] = mrb_fixnum_value(unit);
  return mrb_block_loop(mrb, block, first, pass, endless_step);
}

static mrb_value
count(mrb_state *mrb, mrb_value self, mrb_value block, mrb_int first, mrb_int last, mrb_block_step_func *step)
{
  mrb_value pass[MRB_BLOCK_LOOP_VALS] = {mrb_nil_value()};

  pass[COUNT_SELF] = self;
  pass[COUNT_AT] = mrb_int_value(mrb, first);
  pass[COUNT_LAST] = mrb_int_value(mrb, last);
  /* returned at once: called from the VM, the loop has only been set up */
  return mrb_block_loop(mrb, block, pass[COUNT_AT], pass, step);
}

struct kept {
  struct RClass *c;
  mrb_sym mid;
};

static int
keep_if_named(mrb_state *mrb, mrb_sym mid, mrb_method_t m, void *p)
{
  struct kept *k = (struct kept*)p;

  if (mid != k->mid || !MRB_METHOD_PROC_P(m)) return 0;
  mrb_obj_iv_set(mrb, (struct RObject*)k->c, mid, mrb_obj_value(MRB_METHOD_PROC(m)));
  return 1;
}

/* The method mruby's own Ruby gave, kept by the class under the method's
   name: an instance variable without "@", which no Ruby code can name.
   Read from the class's own table, not looked up: four lookups at every
   state's start, all method cache misses, were enough for the profile-
   guided build (whose training run makes few calls) to compile
   mrb_vm_find_method with its registers saved before the cache's test,
   13 instructions more on every hit of every program. */
static void
keep_ruby_method(mrb_state *mrb, struct RClass *c, mrb_sym mid)
{
  struct kept k = {c, mid};

  mrb_mt_foreach(mrb, c, keep_if_named, &k);
  if (mrb_nil_p(mrb_obj_iv_get(mrb, (struct RObject*)c, mid))) {
    mrb_raisef(mrb, E_RUNTIME_ERROR, "mruby-loop-iterators: no Ruby method %n to keep", mid);
  }
}

/* Whether the VM called the method (vm.c's CINFO_NONE), not C. */
static mrb_bool
called_from_the_vm(mrb_state *mrb)
{
  return mrb->c->ci->cci == 0;
}

/* Goes on in the kept Ruby method, with the call's own arguments: in the
   VM's frame of the call when the VM called it; called from C, in a VM of
   its own, which mrb_exec_irep hands no arguments (only the block, where
   a method has none). */
static mrb_value
in_ruby(mrb_state *mrb, mrb_value self, struct RClass *c, mrb_sym mid)
{
  mrb_value p = mrb_obj_iv_get(mrb, (struct RObject*)c, mid);

  mrb_assert(called_from_the_vm(mrb) || mrb->c->ci->n == 0);
  return mrb_exec_irep(mrb, self, mrb_proc_ptr(p));
}

/* upto and downto called from C past what the counting steps take: what
   mruby's Ruby method does, from C (a C frame is under the block already). */
static mrb_value
count_from_c(mrb_state *mrb, mrb_value self, mrb_value to, mrb_value block, mrb_int unit)
{
  int ai = mrb_gc_arena_save(mrb);
  mrb_value i = self;

  /* CRuby's test: ends once past the bound */
  while (!mrb_test(mrb_funcall_id(mrb, i, unit > 0 ? MRB_OPSYM(gt) : MRB_OPSYM(lt), 1, to))) {
    mrb_yield(mrb, block, i);
    i = mrb_funcall_id(mrb, i, unit > 0 ? MRB_OPSYM(add) : MRB_OPSYM(sub), 1, mrb_fixnum_value(1));
    mrb_gc_arena_restore(mrb, ai);
    mrb_gc_protect(mrb, i);
  }
  return self;
}

/* Enumerator.new(self, mid, *argv), as Kernel#to_enum would, without
   calling the receiver's; with its size where one is given. */
static mrb_value
enumerator(mrb_state *mrb, mrb_value self, mrb_sym mid, mrb_int argc, const mrb_value *argv, const mrb_value *size)
{
  mrb_value args[3];
  struct RClass *c = mrb_class_get_id(mrb, MRB_SYM(Enumerator));
  mrb_value e;

  mrb_assert(argc <= 1);
  args[0] = self;
  args[1] = mrb_symbol_value(mid);
  if (argc > 0) args[2] = argv[0];
  e = mrb_funcall_argv(mrb, mrb_obj_value(c), MRB_SYM(new), argc + 2, args);
  if (size) mrb_iv_set(mrb, e, MRB_IVSYM(size), *size);
  return e;
}

/* The number of Integers from `from` to `to` by `unit` (1 or -1), as
   CRuby's ruby_num_interval_step_size: counted for Integers, Floats by its
   rounding, anything else by its own operators. */
static mrb_value
interval_size(mrb_state *mrb, mrb_value from, mrb_value to, mrb_int unit)
{
  if (mrb_integer_p(from) && mrb_integer_p(to)) {
    mrb_int a = mrb_integer(from), b = mrb_integer(to), d;
    if (unit > 0 ? a > b : a < b) return mrb_fixnum_value(0);
    if (!mrb_int_sub_overflow(unit > 0 ? b : a, unit > 0 ? a : b, &d) && d < MRB_INT_MAX) {
      return mrb_int_value(mrb, d + 1);
    }
  }
  if (mrb_float_p(to)) {
    mrb_float beg = mrb_as_float(mrb, from), end = mrb_float(to);
    mrb_float n = (end - beg) / (mrb_float)unit;
    mrb_float err = (fabs(beg) + fabs(end) + fabs(end - beg)) * MRB_FLOAT_EPSILON;

    if (n < 0) return mrb_fixnum_value(0);
    if (err > 0.5) err = 0.5;
    n = floor(n + err) + 1;
    if (isinf(n)) return mrb_float_value(mrb, n);
    if (n < (mrb_float)MRB_INT_MAX) return mrb_int_value(mrb, (mrb_int)n);
    return mrb_float_to_integer(mrb, mrb_float_value(mrb, n));
  }
  /* a bigint, or a difference past the 64-bit Integers */
  mrb_value u = mrb_fixnum_value(unit);
  if (mrb_test(mrb_funcall_id(mrb, from, unit > 0 ? MRB_OPSYM(gt) : MRB_OPSYM(lt), 1, to))) {
    return mrb_fixnum_value(0);
  }
  mrb_value d = mrb_funcall_id(mrb, mrb_funcall_id(mrb, to, MRB_OPSYM(sub), 1, from), MRB_SYM(div), 1, u);
  return mrb_funcall_id(mrb, d, MRB_OPSYM(add), 1, mrb_fixnum_value(1));
}

static mrb_value
int_times(mrb_state *mrb, mrb_value self)
{
  mrb_value block;

  mrb_get_args(mrb, "&", &block);
  if (mrb_nil_p(block)) {
    mrb_value size = self;
    if (mrb_integer_p(self) ? mrb_integer(self) < 0
                            : mrb_test(mrb_funcall_id(mrb, self, MRB_OPSYM(lt), 1, mrb_fixnum_value(0)))) {
      size = mrb_fixnum_value(0);
    }
    return enumerator(mrb, self, MRB_SYM(times), 0, NULL, &size);
  }
  if (!mrb_integer_p(self)) return in_ruby(mrb, self, mrb->integer_class, MRB_SYM(times));
  if (mrb_integer(self) <= 0) return self;
  return count(mrb, self, block, 0, mrb_integer(self) - 1, count_up_step);
}

/* The last Integer a count by unit reaches before a finite Float bound,
   where it is a 64-bit Integer; FALSE otherwise. */
static mrb_bool
float_count_end(mrb_value to, mrb_int unit, mrb_int *last)
{
  if (!mrb_float_p(to)) return FALSE;
  mrb_float f = unit > 0 ? floor(mrb_float(to)) : ceil(mrb_float(to));
  /* [-2**63, 2**63), NaN outside it */
  if (!(f >= -(mrb_float)MRB_INT_MAX && f < (mrb_float)MRB_INT_MAX)) return FALSE;
  *last = (mrb_int)f;
  return TRUE;
}

static mrb_value
int_up_or_down(mrb_state *mrb, mrb_value self, mrb_sym mid, mrb_int unit)
{
  mrb_value to, block;

  mrb_get_args(mrb, "o&", &to, &block);
  if (mrb_nil_p(block)) {
    /* an Integer's size counted (CRuby's too); any other bound's (a
       NaN's, which CRuby's size raises FloatDomainError for) left to
       Enumerator#size, which CRuby would compute when asked */
    if (mrb_integer_p(to) || (mrb_float_p(to) && !isnan(mrb_float(to))) || mrb_bigint_p(to)) {
      mrb_value size = interval_size(mrb, self, to, unit);
      return enumerator(mrb, self, mid, 1, &to, &size);
    }
    return enumerator(mrb, self, mid, 1, &to, NULL);
  }
  mrb_int last;
  if (!mrb_integer_p(self) || !(mrb_integer_p(to) || float_count_end(to, unit, &last))) {
    /* CRuby's count ends once the count is past the bound: a NaN bound,
       or an infinite one in the count's direction, never */
    if (mrb_integer_p(self) && mrb_float_p(to) &&
        (isnan(mrb_float(to)) || mrb_float(to) == (unit > 0 ? INFINITY : -INFINITY))) {
      return endless(mrb, self, block, self, unit);
    }
    if (!called_from_the_vm(mrb)) return count_from_c(mrb, self, to, block, unit);
    return in_ruby(mrb, self, mrb->integer_class, mid);
  }

  mrb_int from = mrb_integer(self);
  if (mrb_integer_p(to)) last = mrb_integer(to);
  if (unit > 0 ? from > last : from < last) return self;
  return count(mrb, self, block, from, last, unit > 0 ? count_up_step : count_down_step);
}

static mrb_value
int_upto(mrb_state *mrb, mrb_value self)
{
  return int_up_or_down(mrb, self, MRB_SYM(upto), 1);
}

static mrb_value
int_downto(mrb_state *mrb, mrb_value self)
{
  return int_up_or_down(mrb, self, MRB_SYM(downto), -1);
}

static mrb_value
range_each(mrb_state *mrb, mrb_value self)
{
  mrb_value block;

  mrb_get_args(mrb, "&", &block);
  if (mrb_nil_p(block)) {
    /* its size is Range#size's, as Enumerator#size finds it */
    return enumerator(mrb, self, MRB_SYM(each), 0, NULL, NULL);
  }

  struct RRange *r = mrb_range_ptr(mrb, self);
  mrb_value beg = RANGE_BEG(r), end = RANGE_END(r);
  if (!mrb_integer_p(beg) || !(mrb_integer_p(end) || mrb_nil_p(end))) {
    return in_ruby(mrb, self, mrb->range_class, MRB_SYM(each));
  }
  if (mrb_nil_p(end)) return endless(mrb, self, block, beg, 1);

  mrb_int first = mrb_integer(beg), last = mrb_integer(end);
  if (RANGE_EXCL(r)) {
    if (first >= last) return self;
    last--;
  }
  else if (first > last) {
    return self;
  }
  return count(mrb, self, block, first, last, count_up_step);
}

static mrb_bool
pairs_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  mrb_int i = mrb_integer(pass[PAIRS_INDEX]) + 1;

  (void)result;
  /* both lengths read afresh: ObjectSpace reaches the two Arrays */
  if (i >= RARRAY_LEN(pass[PAIRS_KEYS]) || i >= RARRAY_LEN(pass[PAIRS_VALUES])) {
    *next = pass[PAIRS_SELF];
    return FALSE;
  }
  pass[PAIRS_INDEX] = mrb_fixnum_value(i);
  *next = mrb_assoc_new(mrb, RARRAY_PTR(pass[PAIRS_KEYS])[i], RARRAY_PTR(pass[PAIRS_VALUES])[i]);
  return TRUE;
}

/* each_key and each_value: the one snapshot in PAIRS_KEYS */
static mrb_bool
keys_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  mrb_int i = mrb_integer(pass[PAIRS_INDEX]) + 1;

  (void)mrb;
  (void)result;
  if (i >= RARRAY_LEN(pass[PAIRS_KEYS])) {
    *next = pass[PAIRS_SELF];
    return FALSE;
  }
  pass[PAIRS_INDEX] = mrb_fixnum_value(i);
  *next = RARRAY_PTR(pass[PAIRS_KEYS])[i];
  return TRUE;
}

enum hash_walk { WALK_PAIRS, WALK_KEYS, WALK_VALUES };

static mrb_value
hash_walk(mrb_state *mrb, mrb_value self, enum hash_walk walk)
{
  mrb_value block;

  mrb_get_args(mrb, "&", &block);
  if (mrb_nil_p(block)) {
    /* its size is the hash's as Enumerator#size asks it */
    return enumerator(mrb, self, mrb_get_mid(mrb), 0, NULL, NULL);
  }
  if (!mrb_hash_p(self)) {
    /* only a Proc of this method found through ObjectSpace gets here */
    mrb_raise(mrb, E_TYPE_ERROR, "Hash's loop called on a non-Hash");
  }
  if (mrb_hash_size(mrb, self) == 0) return self;

  mrb_value pass[MRB_BLOCK_LOOP_VALS] = {mrb_nil_value()}, first;
  pass[PAIRS_SELF] = self;
  pass[PAIRS_INDEX] = mrb_fixnum_value(0);
  if (walk == WALK_PAIRS) {
    pass[PAIRS_KEYS] = mrb_hash_keys(mrb, self);
    pass[PAIRS_VALUES] = mrb_hash_values(mrb, self);
    first = mrb_assoc_new(mrb, RARRAY_PTR(pass[PAIRS_KEYS])[0], RARRAY_PTR(pass[PAIRS_VALUES])[0]);
    return mrb_block_loop(mrb, block, first, pass, pairs_step);
  }
  pass[PAIRS_KEYS] = walk == WALK_KEYS ? mrb_hash_keys(mrb, self) : mrb_hash_values(mrb, self);
  return mrb_block_loop(mrb, block, RARRAY_PTR(pass[PAIRS_KEYS])[0], pass, keys_step);
}

static mrb_value
hash_each(mrb_state *mrb, mrb_value self)
{
  return hash_walk(mrb, self, WALK_PAIRS);
}

static mrb_value
hash_each_key(mrb_state *mrb, mrb_value self)
{
  return hash_walk(mrb, self, WALK_KEYS);
}

static mrb_value
hash_each_value(mrb_state *mrb, mrb_value self)
{
  return hash_walk(mrb, self, WALK_VALUES);
}

void
mrb_mruby_loop_iterators_gem_init(mrb_state *mrb)
{
  struct RClass *integer = mrb->integer_class, *range = mrb->range_class, *hash = mrb->hash_class;

  keep_ruby_method(mrb, integer, MRB_SYM(times));
  keep_ruby_method(mrb, integer, MRB_SYM(upto));
  keep_ruby_method(mrb, integer, MRB_SYM(downto));
  keep_ruby_method(mrb, range, MRB_SYM(each));
  mrb_define_method_id(mrb, integer, MRB_SYM(times), int_times, MRB_ARGS_BLOCK());
  mrb_define_method_id(mrb, integer, MRB_SYM(upto), int_upto, MRB_ARGS_REQ(1) | MRB_ARGS_BLOCK());
  mrb_define_method_id(mrb, integer, MRB_SYM(downto), int_downto, MRB_ARGS_REQ(1) | MRB_ARGS_BLOCK());
  mrb_define_method_id(mrb, range, MRB_SYM(each), range_each, MRB_ARGS_BLOCK());
  mrb_define_method_id(mrb, hash, MRB_SYM(each), hash_each, MRB_ARGS_BLOCK());
  mrb_define_method_id(mrb, hash, MRB_SYM(each_pair), hash_each, MRB_ARGS_BLOCK());
  mrb_define_method_id(mrb, hash, MRB_SYM(each_key), hash_each_key, MRB_ARGS_BLOCK());
  mrb_define_method_id(mrb, hash, MRB_SYM(each_value), hash_each_value, MRB_ARGS_BLOCK());
}

void
mrb_mruby_loop_iterators_gem_final(mrb_state *mrb)
{
  (void)mrb;
}
