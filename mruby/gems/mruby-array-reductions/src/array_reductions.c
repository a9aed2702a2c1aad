/*
 * Array's own sum, and Enumerable's min_by, max_by and sort_by over an
 * Array whose each is Array's own, as CRuby's: the elements are read from
 * the receiver itself (no method of it is called), the length afresh on
 * every step, and the element a result holds is the one the block was
 * given. Keys are compared as CRuby compares them: two Integers, two
 * Floats or two Strings directly, anything else by <=>, whose nil is
 * "comparison of X with Y failed". sum adds as CRuby's does: Integers and
 * Rationals exactly, Floats with Kahan-Babuska's compensation, any other
 * value by +.
 *
 * The block is called through mrb_block_loop (the project's patch
 * vm-block-loop-of-a-c-method), as mruby-array-filters' are: called from
 * Ruby code, the VM runs the block above the method's frame, with no C
 * frame between, so that the block can switch fibers; each value the block
 * returns goes to the method's step. The pass's values live in VM stack
 * slots that the collector sees and Ruby code cannot reach; what does not
 * fit there lives in an Array of no class, which Ruby code cannot find
 * (ObjectSpace skips it).
 *
 * On any other receiver, an Array whose each has been redefined, or with
 * an argument (min_by(n)), mruby's own method, written in Ruby, goes on in
 * the same frame (mrb_exec_irep), held in the C method's environment.
 */
#include <math.h>
#include <string.h>

#include <mruby.h>
#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/internal.h>
#include <mruby/numeric.h>
#include <mruby/presym.h>
#include <mruby/proc.h>
#include <mruby/string.h>
#include <mruby/version.h>

#include "sieve_array_iteration.h"

#if MRUBY_RELEASE_MAJOR != SIEVE_MRUBY_RELEASE_MAJOR || MRUBY_RELEASE_MINOR != SIEVE_MRUBY_RELEASE_MINOR
/* mrb_block_loop rests on how the project's release (mruby/X.Y/) calls
   blocks and switches fibers; another release needs its own look (and the
   semantics table run). */
#error "mruby-array-reductions is built into another mruby release than the project's"
#endif
#ifndef MRB_BLOCK_LOOP_VALS
#error "mruby-array-reductions needs the project's patch vm-block-loop-of-a-c-method"
#endif

/* The pass's values, in mrb_block_loop's slots: the receiver, the index
   of the element the block has, the element itself (the block may take it
   out of the receiver, or assign to its parameter), and the method's own:
   sum's total, min_by's and max_by's best (an Array of no class: its key
   and its element), sort_by's keys (an Array of no class: each key and
   its element). */
enum { PASS_SELF, PASS_INDEX, PASS_ELEMENT, PASS_RESULT, PASS_VALS };
mrb_static_assert2(PASS_VALS <= MRB_BLOCK_LOOP_VALS, "the pass has more values than mrb_block_loop keeps");

/* A step's slots after it has called Ruby (<=>, +), which may have moved
   the stack: between the method's frame and the block's, which is on top.
   The VM reads the block's call info and registers again after the step
   (vm-block-loop-of-a-c-method). */
static inline mrb_value*
pass_now(mrb_state *mrb)
{
  return mrb->c->ci->stack - MRB_BLOCK_LOOP_VALS;
}

/* An Array that Ruby code cannot find: of no class. */
static mrb_value
hidden_array(mrb_state *mrb, mrb_int capa)
{
  mrb_value a = mrb_ary_new_capa(mrb, capa);
  mrb_ary_ptr(a)->c = NULL;
  return a;
}

static inline void
hidden_set(mrb_state *mrb, mrb_value ary, mrb_int i, mrb_value v)
{
  struct RArray *a = mrb_ary_ptr(ary);
  ARY_PTR(a)[i] = v;
  mrb_field_write_barrier_value(mrb, (struct RBasic*)a, v);
}

/* The pass over self's elements from the first, which must be there;
   returned at once by the method: called from the VM, the loop has only
   been set up. */
static mrb_value
pass_over(mrb_state *mrb, mrb_value self, mrb_value block, mrb_value result, mrb_block_step_func *step)
{
  mrb_value pass[MRB_BLOCK_LOOP_VALS];
  mrb_value first = RARRAY_PTR(self)[0];

  for (int i = 0; i < MRB_BLOCK_LOOP_VALS; i++) pass[i] = mrb_nil_value();
  pass[PASS_SELF] = self;
  pass[PASS_INDEX] = mrb_fixnum_value(0);
  pass[PASS_ELEMENT] = first;
  pass[PASS_RESULT] = result;
  return mrb_block_loop(mrb, block, first, pass, step);
}

/* The next element into *next (and its slot), or FALSE past the last: the
   block may have changed the receiver, which is read as it is now. */
static inline mrb_bool
next_element(mrb_value *pass, mrb_value *next)
{
  struct RArray *a = mrb_ary_ptr(pass[PASS_SELF]);
  mrb_int i = mrb_fixnum(pass[PASS_INDEX]) + 1;

  if (i >= ARY_LEN(a)) return FALSE;
  pass[PASS_INDEX] = mrb_fixnum_value(i);
  *next = pass[PASS_ELEMENT] = ARY_PTR(a)[i];
  return TRUE;
}

/*
 * Comparing keys as CRuby's min_by, max_by and sort_by do.
 */

/* CRuby's message: the second operand inspected where it is an immediate
   value or a Float, else its class. */
static mrb_noreturn void
comparison_failed(mrb_state *mrb, mrb_value a, mrb_value b)
{
  if (mrb_immediate_p(b) || mrb_float_p(b)) {
    mrb_raisef(mrb, E_ARGUMENT_ERROR, "comparison of %T with %!v failed", a, b);
  }
  mrb_raisef(mrb, E_ARGUMENT_ERROR, "comparison of %T with %T failed", a, b);
}

/* The sign of a <=> b; raises where they do not compare. May call Ruby:
   a and b must be where the collector sees them. */
static int
compare(mrb_state *mrb, mrb_value a, mrb_value b)
{
  if (mrb_fixnum_p(a) && mrb_fixnum_p(b)) {
    mrb_int x = mrb_fixnum(a), y = mrb_fixnum(b);
    return x < y ? -1 : x > y;
  }
  if (mrb_float_p(a) && mrb_float_p(b)) {
    mrb_float x = mrb_float(a), y = mrb_float(b);
    if (x < y) return -1;
    if (x > y) return 1;
    if (x == y) return 0;
    comparison_failed(mrb, a, b);  /* a NaN */
  }
  if (mrb_string_p(a) && mrb_string_p(b)) {
    int n = mrb_str_cmp(mrb, a, b);
    return n < 0 ? -1 : n > 0;
  }

  /* what the calls leave in the arena goes with them: a sort makes many */
  int ai = mrb_gc_arena_save(mrb);
  int n = 0;
  mrb_value c = mrb_funcall_id(mrb, a, MRB_OPSYM(cmp), 1, b);
  if (mrb_nil_p(c)) comparison_failed(mrb, a, b);
  if (mrb_fixnum_p(c)) {
    n = mrb_fixnum(c) < 0 ? -1 : mrb_fixnum(c) > 0;
  }
  else {
    /* as CRuby's rb_cmpint: any other value by its own > and < */
    mrb_value zero = mrb_fixnum_value(0);
    mrb_gc_protect(mrb, c);
    if (mrb_test(mrb_funcall_id(mrb, c, MRB_OPSYM(gt), 1, zero))) n = 1;
    else if (mrb_test(mrb_funcall_id(mrb, c, MRB_OPSYM(lt), 1, zero))) n = -1;
  }
  mrb_gc_arena_restore(mrb, ai);
  return n;
}

/*
 * Array#sum(init = 0), with or without a block: init + v0 + v1 + ... with
 * each value given by the block (or the element itself), as CRuby's sum
 * adds them, in three stages. While the values are Integers and Rationals,
 * exactly: the fixnums gathered in n (CRuby's fixnums are mruby's word-boxed
 * ones, on 64 and 32 bits alike), a larger Integer added to the total as it
 * comes, the Rationals gathered in r; where they end, n + total, then r +
 * that. From a Float on, Kahan-Babuska's compensated sum in doubles (the
 * total as CRuby's NUM2DBL makes it one) over the Floats and the other
 * numbers converted, with CRuby's NaN and infinities, the compensation
 * added at the end. From any other value on, the total's + with each value
 * (a Float total without its compensation, as in CRuby). Integers, Floats
 * and Rationals are added by mruby's own functions, as CRuby's are by its
 * own: a redefined Integer#+ is not called, the total's + of a later stage
 * is.
 *
 * With a block, the stage lives in the pass's element slot, which the step
 * does not need once the block has returned: n (a fixnum), or an Array of
 * no class holding n and r, or a String of no class holding the two
 * doubles (a word-boxed Float keeps 62 of a double's 64 bits, which would
 * lose the compensation: 0.1 summed ten times), or nil for the last stage;
 * the total in the result slot. Before the first step it is the first
 * element's: the first step starts the sum afresh.
 */
enum sum_stage { SUM_EXACT, SUM_FLOATS, SUM_OTHERS };

struct sum {
  enum sum_stage stage;
  mrb_int n;              /* SUM_EXACT: the fixnums' sum, a fixnum */
  mrb_value r;            /* SUM_EXACT: the Rationals' sum, or nil */
  mrb_value total;        /* SUM_EXACT: init and the larger Integers; SUM_OTHERS: the sum */
  mrb_float f, c;         /* SUM_FLOATS: the sum and its compensation */
};

enum { SUM_N, SUM_R, SUM_EXACT_VALS };

/* Integer#+, as CRuby's sum calls it: not a method that replaced it. */
static mrb_value
integer_plus(mrb_state *mrb, mrb_value x, mrb_value y)
{
#ifdef MRB_USE_BIGINT
  if (mrb_bigint_p(x)) return mrb_bint_add(mrb, x, y);
#endif
  return mrb_int_add(mrb, x, y);
}

/* e added exactly, or FALSE where it is neither an Integer nor a Rational. */
static mrb_bool
add_exactly(mrb_state *mrb, struct sum *s, mrb_value e)
{
  if (mrb_fixnum_p(e)) {
    mrb_int n;

    if (!mrb_int_add_overflow(s->n, mrb_fixnum(e), &n) && FIXABLE(n)) {
      s->n = n;
    }
    else {
      s->total = integer_plus(mrb, mrb_int_add(mrb, mrb_fixnum_value(s->n), e), s->total);
      s->n = 0;
    }
    return TRUE;
  }
  if (mrb_integer_p(e) || mrb_bigint_p(e)) {
    s->total = integer_plus(mrb, e, s->total);
    return TRUE;
  }
#ifdef MRB_USE_RATIONAL
  if (mrb_type(e) == MRB_TT_RATIONAL) {
    s->r = mrb_nil_p(s->r) ? e : mrb_rational_add(mrb, s->r, e);
    return TRUE;
  }
#endif
  return FALSE;
}

/* The total once the exact stage ends: n added to it, then r; with
   neither, 0 where a value came before (any: a non-number init fails
   there as in CRuby). */
static mrb_value
exact_total(mrb_state *mrb, const struct sum *s, mrb_bool any)
{
  mrb_value total = s->total;

  if (s->n != 0) total = integer_plus(mrb, mrb_fixnum_value(s->n), total);
  if (!mrb_nil_p(s->r)) {
#ifdef MRB_USE_RATIONAL
    total = mrb_rational_add(mrb, s->r, total);
#endif
  }
  else if (s->n == 0 && any) {
    total = integer_plus(mrb, mrb_fixnum_value(0), total);
  }
  return total;
}

/* The total as a double where the first Float comes, as CRuby's NUM2DBL
   makes one (its messages): a number's value, else to_f's Float. */
static mrb_float
total_as_double(mrb_state *mrb, mrb_value total)
{
  switch (mrb_type(total)) {
  case MRB_TT_INTEGER:
  case MRB_TT_FLOAT:
  case MRB_TT_BIGINT:
  case MRB_TT_RATIONAL:
    return mrb_as_float(mrb, total);
  case MRB_TT_FALSE:
    mrb_raisef(mrb, E_TYPE_ERROR, "no implicit conversion to float from %s", mrb_nil_p(total) ? "nil" : "false");
  case MRB_TT_TRUE:
    mrb_raise(mrb, E_TYPE_ERROR, "no implicit conversion to float from true");
  case MRB_TT_STRING:
    mrb_raise(mrb, E_TYPE_ERROR, "no implicit conversion to float from string");
  default:
    break;
  }
  if (!mrb_respond_to(mrb, total, MRB_SYM(to_f))) {
    mrb_raisef(mrb, E_TYPE_ERROR, "can't convert %T into Float", total);
  }
  mrb_value f = mrb_funcall_id(mrb, total, MRB_SYM(to_f), 0);
  if (!mrb_float_p(f)) {
    mrb_raisef(mrb, E_TYPE_ERROR, "can't convert %T to Float (%T#to_f gives %T)", total, total, f);
  }
  return mrb_float(f);
}

/* A number's double for the compensated sum, or FALSE for another value. */
static inline mrb_bool
as_double(mrb_state *mrb, mrb_value e, mrb_float *x)
{
  if (mrb_float_p(e)) *x = mrb_float(e);
  else if (mrb_integer_p(e)) *x = (mrb_float)mrb_integer(e);
#ifdef MRB_USE_BIGINT
  else if (mrb_bigint_p(e)) *x = mrb_bint_as_float(mrb, e);
#endif
#ifdef MRB_USE_RATIONAL
  else if (mrb_type(e) == MRB_TT_RATIONAL) *x = mrb_as_float(mrb, e);
#endif
  else return FALSE;
  return TRUE;
}

/* The loops run on every element; the build's profile, trained on
   sieve's script, finds them cold and would call their helpers. */
#if defined(__GNUC__) || defined(__clang__)
#define SUM_INLINE inline __attribute__((always_inline))
#else
#define SUM_INLINE inline
#endif

/* Kahan-Babuska: *f the sum, *c what its roundings lost. A NaN stays, an
   infinity stays but meets one of the other sign in a NaN. */
static SUM_INLINE void
add_compensated(mrb_float *f, mrb_float *c, mrb_float x)
{
  if (isfinite(*f) && isfinite(x)) {
    mrb_float t = *f + x;

    if (fabs(*f) >= fabs(x)) *c += (*f - t) + x;
    else *c += (x - t) + *f;
    *f = t;
  }
  else if (isnan(*f)) {
  }
  else if (isnan(x)) {
    *f = x;
  }
  else if (isinf(x)) {
    *f = isinf(*f) && signbit(x) != signbit(*f) ? NAN : x;
  }
}

/* Without a block, the runs of fixnums and of Floats, which make nothing
   and call nothing: the index past the run. */
static SUM_INLINE mrb_int
add_fixnums(struct sum *s, const mrb_value *p, mrb_int i, mrb_int len)
{
  mrb_int n = s->n, m;

  for (; i < len && mrb_fixnum_p(p[i]); i++) {
    if (mrb_int_add_overflow(n, mrb_fixnum(p[i]), &m) || !FIXABLE(m)) break;
    n = m;
  }
  s->n = n;
  return i;
}

static SUM_INLINE mrb_int
add_floats(struct sum *s, const mrb_value *p, mrb_int i, mrb_int len)
{
  mrb_float f = s->f, c = s->c;

  for (; i < len && mrb_float_p(p[i]); i++) add_compensated(&f, &c, mrb_float(p[i]));
  s->f = f;
  s->c = c;
  return i;
}

/* e added to the sum; any: whether a value came before it. May call Ruby
   (+, to_f): s's values must be where the collector sees them. */
static void
sum_add(mrb_state *mrb, struct sum *s, mrb_value e, mrb_bool any)
{
  if (s->stage == SUM_EXACT) {
    if (add_exactly(mrb, s, e)) return;
    s->total = exact_total(mrb, s, any);
    s->n = 0;
    s->r = mrb_nil_value();
    if (mrb_float_p(e)) {
      s->f = total_as_double(mrb, s->total);
      s->c = 0.0;
      s->stage = SUM_FLOATS;
    }
    else {
      s->stage = SUM_OTHERS;
    }
  }
  if (s->stage == SUM_FLOATS) {
    mrb_float x;

    if (as_double(mrb, e, &x)) {
      add_compensated(&s->f, &s->c, x);
      return;
    }
    s->total = mrb_float_value(mrb, s->f);
    s->stage = SUM_OTHERS;
  }
  s->total = mrb_funcall_id(mrb, s->total, MRB_OPSYM(add), 1, e);
}

static mrb_value
sum_value(mrb_state *mrb, const struct sum *s)
{
  switch (s->stage) {
  case SUM_EXACT:
    return exact_total(mrb, s, TRUE);
  case SUM_FLOATS:
    return mrb_float_value(mrb, s->f + s->c);
  default:
    return s->total;
  }
}

/* The sum as the slots hold it (see above). */
static void
sum_load(struct sum *s, const mrb_value *pass)
{
  mrb_value held = pass[PASS_ELEMENT];

  s->stage = SUM_EXACT;
  s->n = 0;
  s->r = mrb_nil_value();
  s->total = pass[PASS_RESULT];
  if (mrb_fixnum(pass[PASS_INDEX]) == 0) return;
  if (mrb_fixnum_p(held)) {
    s->n = mrb_fixnum(held);
  }
  else if (mrb_array_p(held)) {
    s->n = mrb_fixnum(RARRAY_PTR(held)[SUM_N]);
    s->r = RARRAY_PTR(held)[SUM_R];
  }
  else if (mrb_string_p(held)) {
    mrb_float fc[2];
    memcpy(fc, RSTRING_PTR(held), sizeof fc);
    s->f = fc[0];
    s->c = fc[1];
    s->stage = SUM_FLOATS;
  }
  else {
    s->stage = SUM_OTHERS;
  }
}

/* The sum into the slots; what the element slot holds is the sum's own
   after the first step, and used again. */
static void
sum_store(mrb_state *mrb, const struct sum *s, mrb_value *pass)
{
  mrb_value held = pass[PASS_ELEMENT];
  mrb_bool own = mrb_fixnum(pass[PASS_INDEX]) != 0;

  pass[PASS_RESULT] = s->total;
  if (s->stage == SUM_OTHERS) {
    pass[PASS_ELEMENT] = mrb_nil_value();
  }
  else if (s->stage == SUM_FLOATS) {
    mrb_float fc[2] = {s->f, s->c};

    if (!own || !mrb_string_p(held)) {
      held = mrb_str_new(mrb, NULL, sizeof fc);
      mrb_str_ptr(held)->c = NULL;
      pass[PASS_ELEMENT] = held;
    }
    memcpy(RSTRING_PTR(held), fc, sizeof fc);
  }
  else if (mrb_nil_p(s->r)) {
    pass[PASS_ELEMENT] = mrb_fixnum_value(s->n);
  }
  else {
    if (!own || !mrb_array_p(held)) {
      mrb_gc_protect(mrb, s->r);
      held = hidden_array(mrb, SUM_EXACT_VALS);
      ARY_SET_LEN(mrb_ary_ptr(held), SUM_EXACT_VALS);
      pass[PASS_ELEMENT] = held;
    }
    hidden_set(mrb, held, SUM_N, mrb_fixnum_value(s->n));
    hidden_set(mrb, held, SUM_R, s->r);
  }
}

static mrb_bool
sum_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  mrb_int i = mrb_fixnum(pass[PASS_INDEX]);
  mrb_value held = pass[PASS_ELEMENT];

  /* the common ways, which make nothing and call nothing: a fixnum to
     the fixnums, a Float to the Floats, with an element after it */
  if (i != 0 && i + 1 < ARY_LEN(mrb_ary_ptr(pass[PASS_SELF]))) {
    if (mrb_fixnum_p(held) && mrb_fixnum_p(result)) {
      mrb_int n;

      if (!mrb_int_add_overflow(mrb_fixnum(held), mrb_fixnum(result), &n) && FIXABLE(n)) {
        pass[PASS_ELEMENT] = mrb_fixnum_value(n);
        goto next_element;
      }
    }
    else if (mrb_string_p(held) && mrb_float_p(result)) {
      mrb_float fc[2];

      memcpy(fc, RSTRING_PTR(held), sizeof fc);
      add_compensated(&fc[0], &fc[1], mrb_float(result));
      memcpy(RSTRING_PTR(held), fc, sizeof fc);
      goto next_element;
    }
  }

  struct sum s;

  mrb_gc_protect(mrb, result);
  sum_load(&s, pass);
  sum_add(mrb, &s, result, i != 0);

  /* the next element is read before the slots change: storing the sum
     may make its Array or String, the receiver holds the element */
  pass = pass_now(mrb);
  if (i + 1 >= ARY_LEN(mrb_ary_ptr(pass[PASS_SELF]))) {
    *next = sum_value(mrb, &s);
    return FALSE;
  }
  sum_store(mrb, &s, pass);

next_element:
  pass[PASS_INDEX] = mrb_fixnum_value(i + 1);
  *next = ARY_PTR(mrb_ary_ptr(pass[PASS_SELF]))[i + 1];
  return TRUE;
}

static mrb_value
array_sum(mrb_state *mrb, mrb_value self)
{
  mrb_value total = mrb_fixnum_value(0), block;

  mrb_get_args(mrb, "|o&", &total, &block);
  sieve_check_array(mrb, self);
  if (RARRAY_LEN(self) == 0) return total;
  if (!mrb_nil_p(block)) return pass_over(mrb, self, block, total, sum_step);

  /* no block: no Ruby code runs but + and to_f, which may change the
     receiver, read afresh after each */
  struct sum s = {SUM_EXACT, 0, mrb_nil_value(), total, 0.0, 0.0};
  int ai = mrb_gc_arena_save(mrb);
  mrb_int i = 0;
  while (i < RARRAY_LEN(self)) {
    const mrb_value *p = RARRAY_PTR(self);
    mrb_int len = RARRAY_LEN(self);

    if (s.stage == SUM_EXACT) i = add_fixnums(&s, p, i, len);
    else if (s.stage == SUM_FLOATS) i = add_floats(&s, p, i, len);
    if (i >= len) break;
    sum_add(mrb, &s, p[i], i != 0);
    i++;
    mrb_gc_arena_restore(mrb, ai);
    mrb_gc_protect(mrb, s.r);
    mrb_gc_protect(mrb, s.total);
  }
  return sum_value(mrb, &s);
}

/*
 * Enumerable#min_by and #max_by with a block and no argument: the first
 * element whose key is least (greatest); the key of each later element is
 * compared with the best so far (CRuby's order of operands).
 */
enum { BEST_KEY, BEST_ELEMENT, BEST_VALS };

static inline mrb_bool
by_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next, int better)
{
  if (mrb_fixnum(pass[PASS_INDEX]) == 0) {
    hidden_set(mrb, pass[PASS_RESULT], BEST_KEY, result);
    hidden_set(mrb, pass[PASS_RESULT], BEST_ELEMENT, pass[PASS_ELEMENT]);
  }
  else {
    mrb_value best = pass[PASS_RESULT];

    mrb_gc_protect(mrb, result);
    if (compare(mrb, result, RARRAY_PTR(best)[BEST_KEY]) == better) {
      pass = pass_now(mrb);
      hidden_set(mrb, best, BEST_KEY, result);
      hidden_set(mrb, best, BEST_ELEMENT, pass[PASS_ELEMENT]);
    }
    else {
      pass = pass_now(mrb);
    }
  }
  if (next_element(pass, next)) return TRUE;
  *next = RARRAY_PTR(pass[PASS_RESULT])[BEST_ELEMENT];
  return FALSE;
}

static mrb_bool
min_by_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  return by_step(mrb, pass, result, next, -1);
}

static mrb_bool
max_by_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  return by_step(mrb, pass, result, next, 1);
}

/* Whether the C way covers this call: an Array whose each is Array's own,
   a block and no argument. */
static mrb_bool
covered(mrb_state *mrb, mrb_value self, mrb_value *block)
{
  mrb_value *argv;
  mrb_int argc;

  mrb_get_args(mrb, "*&", &argv, &argc, block);
  return argc == 0 && !mrb_nil_p(*block) && sieve_array_each_is_arrays_own(mrb, self);
}

static mrb_value
by(mrb_state *mrb, mrb_value self, mrb_block_step_func *step)
{
  mrb_value block;

  if (!covered(mrb, self, &block)) {
    if (mrb_array_p(self) && mrb_nil_p(block) && mrb_get_argc(mrb) == 0) {
      return sieve_array_enumerator(mrb, self, mrb_get_mid(mrb));
    }
    return sieve_replaced_method(mrb, self);
  }
  if (RARRAY_LEN(self) == 0) return mrb_nil_value();
  mrb_value best = hidden_array(mrb, BEST_VALS);
  ARY_SET_LEN(mrb_ary_ptr(best), BEST_VALS);
  for (int i = 0; i < BEST_VALS; i++) RARRAY_PTR(best)[i] = mrb_nil_value();
  return pass_over(mrb, self, block, best, step);
}

static mrb_value
enum_min_by(mrb_state *mrb, mrb_value self)
{
  return by(mrb, self, min_by_step);
}

static mrb_value
enum_max_by(mrb_state *mrb, mrb_value self)
{
  return by(mrb, self, max_by_step);
}

/*
 * Enumerable#sort_by: the keys of all the elements first, each beside its
 * element, then the elements in the order of their keys. The sort is a
 * merge sort that keeps the order of equal keys, as mruby's own sort_by
 * (which sorts [key, index] pairs) does.
 */

/* Each key beside its element; past the last, the elements in their keys'
   order, by a merge sort of their indices that keeps equal keys in the
   order of their elements. The sort may call Ruby (<=>): the keys and the
   indices are in the pass's slots, out of Ruby code's reach. */
static mrb_bool
sort_by_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  mrb_value keys = pass[PASS_RESULT];

  mrb_gc_protect(mrb, result);
  mrb_ary_push(mrb, keys, result);
  mrb_ary_push(mrb, keys, pass[PASS_ELEMENT]);
  if (next_element(pass, next)) return TRUE;

  mrb_int n = RARRAY_LEN(keys) / 2;
  /* the indices, as Integers, twice (the order so far and the next), in
     an Array of no class in the element's slot, filled before the
     collector can see it */
  mrb_value buffer = hidden_array(mrb, 2 * n);
  mrb_value *sorted = RARRAY_PTR(buffer);
  mrb_value *spare = sorted + n;

  for (mrb_int i = 0; i < n; i++) sorted[i] = spare[i] = mrb_fixnum_value(i);
  ARY_SET_LEN(mrb_ary_ptr(buffer), 2 * n);
  pass[PASS_ELEMENT] = buffer;
  for (mrb_int width = 1; width < n; width *= 2) {
    for (mrb_int lo = 0; lo < n; lo += 2 * width) {
      mrb_int mid = lo + width < n ? lo + width : n;
      mrb_int hi = lo + 2 * width < n ? lo + 2 * width : n;
      mrb_int l = lo, r = mid, o = lo;

      while (l < mid && r < hi) {
        const mrb_value *k = RARRAY_PTR(keys);
        if (compare(mrb, k[2 * mrb_fixnum(sorted[l])], k[2 * mrb_fixnum(sorted[r])]) <= 0) spare[o++] = sorted[l++];
        else spare[o++] = sorted[r++];
      }
      while (l < mid) spare[o++] = sorted[l++];
      while (r < hi) spare[o++] = sorted[r++];
    }
    mrb_value *t = sorted;
    sorted = spare;
    spare = t;
  }

  mrb_value out = mrb_ary_new_capa(mrb, n);
  for (mrb_int i = 0; i < n; i++) {
    RARRAY_PTR(out)[i] = RARRAY_PTR(keys)[2 * mrb_fixnum(sorted[i]) + 1];
  }
  ARY_SET_LEN(mrb_ary_ptr(out), n);
  *next = out;
  return FALSE;
}

static mrb_value
enum_sort_by(mrb_state *mrb, mrb_value self)
{
  mrb_value block;

  if (!covered(mrb, self, &block)) {
    if (mrb_array_p(self) && mrb_nil_p(block) && mrb_get_argc(mrb) == 0) {
      return sieve_array_enumerator(mrb, self, MRB_SYM(sort_by));
    }
    return sieve_replaced_method(mrb, self);
  }
  mrb_int len = RARRAY_LEN(self);
  if (len == 0) return mrb_ary_new(mrb);
  mrb_value keys = hidden_array(mrb, len < 32768 ? 2 * len : 65536);
  return pass_over(mrb, self, block, keys, sort_by_step);
}

/*
 * Array#index and #find_index (CRuby's other name for it, Array's own
 * there too) with a block and no argument: the index of the first element
 * the block is true for. With an argument (a block given as well is left
 * unused, as CRuby does, which warns), mruby's own Array#index, which this
 * method holds; without either, an Enumerator of the name called.
 */
static mrb_bool
index_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  (void)mrb;
  if (mrb_test(result)) {
    *next = pass[PASS_INDEX];
    return FALSE;
  }
  if (next_element(pass, next)) return TRUE;
  *next = mrb_nil_value();
  return FALSE;
}

static mrb_value
array_index(mrb_state *mrb, mrb_value self)
{
  mrb_value obj, block;
  mrb_bool given;

  mrb_get_args(mrb, "|o?&", &obj, &given, &block);
  sieve_check_array(mrb, self);
  if (given) {
    mrb_callinfo *ci = mrb->c->ci;
    ci->stack[mrb_ci_bidx(ci)] = mrb_nil_value();
    return sieve_replaced_method(mrb, self);
  }
  if (mrb_nil_p(block)) return sieve_array_enumerator(mrb, self, mrb_get_mid(mrb));
  if (RARRAY_LEN(self) == 0) return mrb_nil_value();
  return pass_over(mrb, self, block, mrb_nil_value(), index_step);
}

/* Array#index, mruby's own in Ruby, held by the C method for both names. */
static int
find_array_index(mrb_state *mrb, mrb_sym mid, mrb_method_t m, void *data)
{
  (void)mrb;
  if (mid == MRB_SYM(index)) *(mrb_method_t*)data = m;
  return 0;
}

static void
stand_in_for_array_index(mrb_state *mrb, struct RClass *array)
{
  mrb_method_t kept_index, m;
  mrb_value kept;

  MRB_METHOD_FROM_PROC(kept_index, NULL);
  mrb_mt_foreach(mrb, array, find_array_index, &kept_index);
  if (MRB_METHOD_UNDEF_P(kept_index) || MRB_METHOD_FUNC_P(kept_index)) {
    mrb_raise(mrb, E_NOTIMP_ERROR, "mruby-array-reductions: no Array#index in Ruby to stand in for");
  }
  kept = mrb_obj_value(MRB_METHOD_PROC(kept_index));
  MRB_METHOD_FROM_PROC(m, mrb_proc_new_cfunc_with_env(mrb, array_index, 1, &kept));
  mrb_define_method_raw(mrb, array, MRB_SYM(index), m);
  mrb_define_method_raw(mrb, array, MRB_SYM(find_index), m);
}

/* Enumerable's methods that this gem stands in for (over an Array). */
static void
stand_in_for_enumerables(mrb_state *mrb, struct RClass *enumerable)
{
  struct sieve_stand_in replacements[] = {
    {enumerable, MRB_SYM(min_by), enum_min_by},
    {enumerable, MRB_SYM(max_by), enum_max_by},
    {enumerable, MRB_SYM(sort_by), enum_sort_by},
    {NULL, 0, NULL},
  };

  sieve_stand_in_for(mrb, enumerable, replacements, "mruby-array-reductions");
}

void
mrb_mruby_array_reductions_gem_init(mrb_state *mrb)
{
  /* Array's own, as CRuby's Array has it */
  mrb_define_method_id(mrb, mrb->array_class, MRB_SYM(sum), array_sum, MRB_ARGS_OPT(1) | MRB_ARGS_BLOCK());
  stand_in_for_array_index(mrb, mrb->array_class);
  stand_in_for_enumerables(mrb, mrb_module_get_id(mrb, MRB_SYM(Enumerable)));
}

void
mrb_mruby_array_reductions_gem_final(mrb_state *mrb)
{
  (void)mrb;
}
