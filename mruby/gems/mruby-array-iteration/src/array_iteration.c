/*
 * Array's everyday iteration methods, as CRuby's: each, each_index,
 * map/collect, count, any?, all? and none? (Array's own there, as here),
 * and Enumerable#detect/find over an Array whose each is this one. The
 * elements are read from the receiver itself (no method of it is called),
 * the length afresh on every step, so that a receiver grown, shrunk or
 * replaced by the block is read as it is, as CRuby does.
 *
 * The block is called through mrb_block_loop (the project's patch
 * vm-block-loop-of-a-c-method), as Array#reject's is (mruby-array-reject):
 * called from Ruby code, the method's frame stays and the VM runs the
 * block above it with no C frame between, so that the block can switch
 * fibers; each value the block returns goes to the method's step, which
 * gives the next argument or the method's value. The pass's values live in
 * VM stack slots that the collector sees and Ruby code cannot reach.
 *
 * What these methods did in Ruby without a block, or with an argument
 * (count(obj), any?(pattern), detect(ifnone)), the Ruby methods they
 * replace still do: each such C method holds the one it replaces in its
 * own environment, where no Ruby code reaches it, and goes on in it
 * (mrb_exec_irep, no C frame either).
 */
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/internal.h>
#include <mruby/presym.h>
#include <mruby/proc.h>
#include <mruby/version.h>

#include "sieve_array_iteration.h"

#if MRUBY_RELEASE_MAJOR != SIEVE_MRUBY_RELEASE_MAJOR || MRUBY_RELEASE_MINOR != SIEVE_MRUBY_RELEASE_MINOR
/* mrb_block_loop rests on how the project's release (mruby/X.Y/) calls
   blocks and switches fibers; another release needs its own look (and the
   semantics table run). */
#error "mruby-array-iteration is built into another mruby release than the project's"
#endif
#ifndef MRB_BLOCK_LOOP_VALS
#error "mruby-array-iteration needs the project's patch vm-block-loop-of-a-c-method"
#endif

/* The pass's values, in mrb_block_loop's slots: the receiver, the index of
   the element the block has, the method's result so far (map's Array,
   count's number) and the element itself (find's answer, which the block
   may take out of the receiver). */
enum { PASS_SELF, PASS_INDEX, PASS_RESULT, PASS_ELEMENT, PASS_VALS };
mrb_static_assert2(PASS_VALS <= MRB_BLOCK_LOOP_VALS, "the pass has more values than mrb_block_loop keeps");

/* The most elements map's result has room for at the start, as reject's. */
#define RESULT_ROOM_MAX 65536

static mrb_value
array_each(mrb_state *mrb, mrb_value self);

/* The pass over self's elements from the first, which the caller has
   found there; returned at once by the method: called from the VM, the
   loop has only been set up. */
static mrb_value
pass_over(mrb_state *mrb, mrb_value self, mrb_value block, mrb_value result, mrb_block_step_func *step)
{
  mrb_value pass[MRB_BLOCK_LOOP_VALS];
  mrb_value first = RARRAY_PTR(self)[0];

  for (int i = 0; i < MRB_BLOCK_LOOP_VALS; i++) pass[i] = mrb_nil_value();
  pass[PASS_SELF] = self;
  pass[PASS_INDEX] = mrb_fixnum_value(0);
  pass[PASS_RESULT] = result;
  pass[PASS_ELEMENT] = first;
  return mrb_block_loop(mrb, block, first, pass, step);
}

/* The steps run on every block call; the build's profile, trained on
   sieve's script, finds them cold and would call their helpers. */
#if defined(__GNUC__) || defined(__clang__)
#define ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define ALWAYS_INLINE inline
#endif

/* The next element into *next (and its slot), or FALSE past the last: the
   block may have changed the receiver, which is read as it is now. */
static ALWAYS_INLINE mrb_bool
next_element(mrb_value *pass, mrb_value *next)
{
  struct RArray *a = mrb_ary_ptr(pass[PASS_SELF]);
  mrb_int i = mrb_fixnum(pass[PASS_INDEX]) + 1;

  if (i >= ARY_LEN(a)) return FALSE;
  pass[PASS_INDEX] = mrb_fixnum_value(i);
  *next = pass[PASS_ELEMENT] = ARY_PTR(a)[i];
  return TRUE;
}

/* Array#each: self. */
static mrb_bool
each_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  (void)mrb; (void)result;
  if (next_element(pass, next)) return TRUE;
  *next = pass[PASS_SELF];
  return FALSE;
}

static mrb_value
array_each(mrb_state *mrb, mrb_value self)
{
  mrb_value block;

  mrb_get_args(mrb, "&", &block);
  sieve_check_array(mrb, self);
  if (mrb_nil_p(block)) return sieve_array_enumerator(mrb, self, MRB_SYM(each));
  if (RARRAY_LEN(self) == 0) return self;
  return pass_over(mrb, self, block, mrb_nil_value(), each_step);
}

/* Array#each_index: the indices, while the receiver has that many. */
static mrb_bool
each_index_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  mrb_int i = mrb_fixnum(pass[PASS_INDEX]) + 1;

  (void)mrb; (void)result;
  if (i >= RARRAY_LEN(pass[PASS_SELF])) {
    *next = pass[PASS_SELF];
    return FALSE;
  }
  *next = pass[PASS_INDEX] = mrb_fixnum_value(i);
  return TRUE;
}

static mrb_value
array_each_index(mrb_state *mrb, mrb_value self)
{
  mrb_value block;
  mrb_value pass[MRB_BLOCK_LOOP_VALS];

  mrb_get_args(mrb, "&", &block);
  sieve_check_array(mrb, self);
  if (mrb_nil_p(block)) return sieve_array_enumerator(mrb, self, MRB_SYM(each_index));
  if (RARRAY_LEN(self) == 0) return self;
  for (int i = 0; i < MRB_BLOCK_LOOP_VALS; i++) pass[i] = mrb_nil_value();
  pass[PASS_SELF] = self;
  pass[PASS_INDEX] = mrb_fixnum_value(0);
  return mrb_block_loop(mrb, block, pass[PASS_INDEX], pass, each_index_step);
}

/* Array#map and #collect: a new Array of the block's values (never a
   subclass). The result is Ruby code's only through ObjectSpace, where it
   can be frozen or changed as CRuby's can: mrb_ary_push answers for that. */
static mrb_bool
map_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  mrb_ary_push(mrb, pass[PASS_RESULT], result);
  if (next_element(pass, next)) return TRUE;
  *next = pass[PASS_RESULT];
  return FALSE;
}

static mrb_value
array_map(mrb_state *mrb, mrb_value self)
{
  mrb_value block;

  mrb_get_args(mrb, "&", &block);
  sieve_check_array(mrb, self);
  /* as called: map's Enumerator is map's, collect's collect's */
  if (mrb_nil_p(block)) return sieve_array_enumerator(mrb, self, mrb_get_mid(mrb));
  mrb_int len = RARRAY_LEN(self);
  if (len == 0) return mrb_ary_new(mrb);
  mrb_value result = mrb_ary_new_capa(mrb, len < RESULT_ROOM_MAX ? len : RESULT_ROOM_MAX);
  return pass_over(mrb, self, block, result, map_step);
}

/* Array#count with a block: how many elements its value is true for. */
static mrb_bool
count_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  (void)mrb;
  if (mrb_test(result)) pass[PASS_RESULT] = mrb_fixnum_value(mrb_fixnum(pass[PASS_RESULT]) + 1);
  if (next_element(pass, next)) return TRUE;
  *next = pass[PASS_RESULT];
  return FALSE;
}

static mrb_value
array_count(mrb_state *mrb, mrb_value self)
{
  mrb_value obj, block;
  mrb_bool given;

  mrb_get_args(mrb, "|o?&", &obj, &given, &block);
  sieve_check_array(mrb, self);
  if (given) {
    /* an argument is counted by ==, a block given as well left unused (as
       CRuby does, which warns): the Ruby method replaced would take the
       block */
    mrb_callinfo *ci = mrb->c->ci;
    ci->stack[mrb_ci_bidx(ci)] = mrb_nil_value();
    return sieve_replaced_method(mrb, self);
  }
  if (mrb_nil_p(block)) return mrb_fixnum_value(RARRAY_LEN(self));
  if (RARRAY_LEN(self) == 0) return mrb_fixnum_value(0);
  return pass_over(mrb, self, block, mrb_fixnum_value(0), count_step);
}

/* Array#any?, #all? and #none? with a block: the first value that decides
   ends the pass; past the last element, the answer of none deciding. */
#define DECIDING_STEP(name, decides, decided, undecided)                      \
  static mrb_bool                                                             \
  name(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)    \
  {                                                                           \
    (void)mrb;                                                                \
    if (mrb_test(result) == (decides)) {                                      \
      *next = mrb_bool_value(decided);                                        \
      return FALSE;                                                           \
    }                                                                         \
    if (next_element(pass, next)) return TRUE;                                \
    *next = mrb_bool_value(undecided);                                        \
    return FALSE;                                                             \
  }

DECIDING_STEP(any_step, TRUE, TRUE, FALSE)
DECIDING_STEP(all_step, FALSE, FALSE, TRUE)
DECIDING_STEP(none_step, TRUE, FALSE, TRUE)

/* A pattern, or no block, goes on in the Ruby method replaced. */
static mrb_value
predicate(mrb_state *mrb, mrb_value self, mrb_bool empty_answer, mrb_block_step_func *step)
{
  mrb_value pattern, block;
  mrb_bool given;

  mrb_get_args(mrb, "|o?&", &pattern, &given, &block);
  sieve_check_array(mrb, self);
  if (given || mrb_nil_p(block)) return sieve_replaced_method(mrb, self);
  if (RARRAY_LEN(self) == 0) return mrb_bool_value(empty_answer);
  return pass_over(mrb, self, block, mrb_nil_value(), step);
}

static mrb_value
array_any_p(mrb_state *mrb, mrb_value self)
{
  return predicate(mrb, self, FALSE, any_step);
}

static mrb_value
array_all_p(mrb_state *mrb, mrb_value self)
{
  return predicate(mrb, self, TRUE, all_step);
}

static mrb_value
array_none_p(mrb_state *mrb, mrb_value self)
{
  return predicate(mrb, self, TRUE, none_step);
}

/* Enumerable#detect and #find, CRuby's through each: over an Array whose
   each is Array#each above, the elements as that each would give them,
   the first the block is true for; over anything else, with ifnone, or
   without a block, the Ruby method replaced. */
static mrb_bool
detect_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  (void)mrb;
  if (mrb_test(result)) {
    *next = pass[PASS_ELEMENT];
    return FALSE;
  }
  if (next_element(pass, next)) return TRUE;
  *next = mrb_nil_value();
  return FALSE;
}

mrb_bool
sieve_array_each_is_arrays_own(mrb_state *mrb, mrb_value self)
{
  if (!mrb_array_p(self)) return FALSE;
  struct RClass *c = mrb_class(mrb, self);
  mrb_method_t m = mrb_method_search_vm(mrb, &c, MRB_SYM(each));
  return !MRB_METHOD_UNDEF_P(m) && MRB_METHOD_CFUNC(m) == array_each;
}

static mrb_value
enum_detect(mrb_state *mrb, mrb_value self)
{
  mrb_value ifnone = mrb_nil_value(), block;

  mrb_get_args(mrb, "|o&", &ifnone, &block);
  if (mrb_nil_p(block) || !mrb_nil_p(ifnone) || !sieve_array_each_is_arrays_own(mrb, self)) return sieve_replaced_method(mrb, self);
  if (RARRAY_LEN(self) == 0) return mrb_nil_value();
  return pass_over(mrb, self, block, mrb_nil_value(), detect_step);
}

/* Enumerable's methods that this gem replaces: on Array, Array's own in
   CRuby; on Enumerable, Enumerable's in both. The gems they come from are
   this one's dependencies. */
static void
replace_enumerables(mrb_state *mrb, struct RClass *enumerable)
{
  struct RClass *array = mrb->array_class;
  struct sieve_stand_in replacements[] = {
    {array, MRB_SYM(count), array_count},
    {array, MRB_SYM_Q(any), array_any_p},
    {array, MRB_SYM_Q(all), array_all_p},
    {array, MRB_SYM_Q(none), array_none_p},
    {enumerable, MRB_SYM(detect), enum_detect},
    {enumerable, MRB_SYM(find), enum_detect},
    {NULL, 0, NULL},
  };

  sieve_stand_in_for(mrb, enumerable, replacements, "mruby-array-iteration");
}

/* each_with_index, inject, reduce, each_with_object (array_two_values.c) */
void sieve_array_two_values_init(mrb_state *mrb);

void
mrb_mruby_array_iteration_gem_init(mrb_state *mrb)
{
  struct RClass *a = mrb->array_class;

  mrb_define_method_id(mrb, a, MRB_SYM(each), array_each, MRB_ARGS_BLOCK());
  mrb_define_method_id(mrb, a, MRB_SYM(each_index), array_each_index, MRB_ARGS_BLOCK());
  mrb_define_method_id(mrb, a, MRB_SYM(map), array_map, MRB_ARGS_BLOCK());
  mrb_define_method_id(mrb, a, MRB_SYM(collect), array_map, MRB_ARGS_BLOCK());
  replace_enumerables(mrb, mrb_module_get_id(mrb, MRB_SYM(Enumerable)));
  sieve_array_two_values_init(mrb);
}

void
mrb_mruby_array_iteration_gem_final(mrb_state *mrb)
{
  (void)mrb;
}
