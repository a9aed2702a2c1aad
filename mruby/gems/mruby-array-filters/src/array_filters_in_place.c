/*
 * Array#reject!, #delete_if, #select! (and its other name, #filter!) and
 * #keep_if, as CRuby's: one pass with a read index and a write index, each
 * element read afresh from the receiver (its length too), a kept element
 * stored at the write index when the two differ, and, however the pass
 * ends, the tail from the read index moved down to the write index and the
 * length set. mruby 3.3's own, in Ruby, deleted each element with
 * delete_at: a pass took time in the square of the length.
 *
 * The block runs through mrb_block_loop_finishing (the project's patches
 * vm-block-loop-of-a-c-method and vm-block-loop-finishes-when-abandoned):
 * the VM runs it with no C frame under it, so that it can switch fibers,
 * and hands each value it returns to the step; when the pass is left
 * otherwise (break, an exception, throw, a return from the enclosing
 * method), the VM calls the step once more with next NULL, and the step
 * closes the gap as CRuby's ensure clause does. Until then the block sees
 * the receiver as CRuby's does: the kept elements moved down, the slots
 * after them stale. The pass's values live in VM stack slots that the
 * collector sees and Ruby code cannot reach.
 */
#include <string.h>

#include <mruby.h>
#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/internal.h>
#include <mruby/presym.h>

#include "sieve_array_iteration.h"

#ifndef MRB_BLOCK_LOOP_VALS
#error "mruby-array-filters needs the project's patch vm-block-loop-of-a-c-method"
#endif

/* The pass's values, in mrb_block_loop's slots: the receiver, the read
   index (the element given to the block), the write index (the kept
   elements before it) and the element given to the block, read before the
   block ran (the one stored if kept, whatever the block did to the
   receiver, as in CRuby). */
enum { PASS_SELF, PASS_READ, PASS_WRITE, PASS_ELEMENT, PASS_VALS };
mrb_static_assert2(PASS_VALS <= MRB_BLOCK_LOOP_VALS, "the in-place filters' pass has more values than mrb_block_loop keeps");

/* The tail [read, len) moved down to the write index and the length set,
   as CRuby's select_bang_ensure: only while something was removed and the
   write index is inside the receiver. Marks the pass done first, so that a
   second call (the VM's, once the step has ended the pass and raised) does
   nothing. Raises FrozenError for a receiver frozen during the pass, as
   CRuby does, and may run out of memory unsharing a receiver the block
   made share its buffer (shift); nothing else. */
static void
finish(mrb_state *mrb, mrb_value *pass)
{
  struct RArray *a = mrb_ary_ptr(pass[PASS_SELF]);
  mrb_int i1 = mrb_fixnum(pass[PASS_READ]);
  mrb_int i2 = mrb_fixnum(pass[PASS_WRITE]);
  mrb_int len = ARY_LEN(a);

  pass[PASS_READ] = pass[PASS_WRITE];
  if (i2 < len && i2 < i1) {
    mrb_int tail = 0;

    mrb_ary_modify(mrb, a);
    if (i1 < len) {
      tail = len - i1;
      memmove(ARY_PTR(a) + i2, ARY_PTR(a) + i1, sizeof(mrb_value) * (size_t)tail);
    }
    ARY_SET_LEN(a, i2 + tail);
    mrb_write_barrier(mrb, (struct RBasic*)a);
  }
}

/* x stored at index i of the receiver (rb_ary_store): in place while the
   receiver is its own, unfrozen and i inside it; else by mrb_ary_set,
   which raises for a frozen receiver, unshares, or fills with nil up to i
   (the block emptied the receiver). */
static inline void
store(mrb_state *mrb, mrb_value self, mrb_int i, mrb_value x)
{
  struct RArray *a = mrb_ary_ptr(self);

  if (!ARY_SHARED_P(a) && !mrb_frozen_p(a) && i < ARY_LEN(a)) {
    ARY_PTR(a)[i] = x;
    mrb_field_write_barrier_value(mrb, (struct RBasic*)a, x);
  }
  else {
    mrb_ary_set(mrb, self, i, x);
  }
}

#if defined(__GNUC__) || defined(__clang__)
#define ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define ALWAYS_INLINE inline
#endif

/* One element's step (CRuby's reject_bang_i and select_bang_i): the
   element kept where the block's value is keep_when (truthy for select!
   and keep_if), the next one read afresh; at the end, the method's value
   (nil_if_unchanged: nil when nothing was removed) and the tail closed.
   Forced inline: each method's step its own, its two flags constants. */
static ALWAYS_INLINE mrb_bool
step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next,
     mrb_bool keep_when, mrb_bool nil_if_unchanged)
{
  if (!next) {                  /* the pass is abandoned */
    finish(mrb, pass);
    return FALSE;
  }

  mrb_value self = pass[PASS_SELF];
  mrb_int i1 = mrb_fixnum(pass[PASS_READ]);
  mrb_int i2 = mrb_fixnum(pass[PASS_WRITE]);

  if (mrb_test(result) == keep_when) {
    if (i1 != i2) store(mrb, self, i2, pass[PASS_ELEMENT]);
    pass[PASS_WRITE] = mrb_fixnum_value(++i2);
  }
  pass[PASS_READ] = mrb_fixnum_value(++i1);

  struct RArray *a = mrb_ary_ptr(self);
  if (i1 < ARY_LEN(a)) {
    mrb_value x = ARY_PTR(a)[i1];
    pass[PASS_ELEMENT] = x;
    *next = x;
    return TRUE;
  }
  *next = nil_if_unchanged && i1 == i2 ? mrb_nil_value() : self;
  finish(mrb, pass);
  return FALSE;
}

static mrb_bool
reject_bang_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  return step(mrb, pass, result, next, FALSE, TRUE);
}

static mrb_bool
delete_if_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  return step(mrb, pass, result, next, FALSE, FALSE);
}

static mrb_bool
select_bang_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  return step(mrb, pass, result, next, TRUE, TRUE);
}

static mrb_bool
keep_if_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  return step(mrb, pass, result, next, TRUE, FALSE);
}

static mrb_value
filter_in_place(mrb_state *mrb, mrb_value self, mrb_block_step_func *pass_step, mrb_bool nil_if_unchanged)
{
  mrb_value block;

  mrb_get_args(mrb, "&", &block);
  if (!mrb_array_p(self)) {
    /* only a Proc of this method found through ObjectSpace gets here */
    mrb_raise(mrb, E_TYPE_ERROR, "Array's filter in place called on a non-Array");
  }
  if (mrb_nil_p(block)) return sieve_array_enumerator(mrb, self, mrb_get_mid(mrb));
  /* FrozenError before the block runs, an empty receiver too, as CRuby's;
     a receiver sharing its buffer gets its own */
  mrb_ary_modify(mrb, mrb_ary_ptr(self));
  if (RARRAY_LEN(self) == 0) return nil_if_unchanged ? mrb_nil_value() : self;

  mrb_value pass[MRB_BLOCK_LOOP_VALS] = {mrb_nil_value()};
  pass[PASS_SELF] = self;
  pass[PASS_READ] = mrb_fixnum_value(0);
  pass[PASS_WRITE] = mrb_fixnum_value(0);
  pass[PASS_ELEMENT] = RARRAY_PTR(self)[0];
  /* returned at once: called from the VM, the loop has only been set up */
  return mrb_block_loop_finishing(mrb, block, pass[PASS_ELEMENT], pass, pass_step);
}

static mrb_value
array_reject_bang(mrb_state *mrb, mrb_value self)
{
  return filter_in_place(mrb, self, reject_bang_step, TRUE);
}

static mrb_value
array_delete_if(mrb_state *mrb, mrb_value self)
{
  return filter_in_place(mrb, self, delete_if_step, FALSE);
}

static mrb_value
array_select_bang(mrb_state *mrb, mrb_value self)
{
  return filter_in_place(mrb, self, select_bang_step, TRUE);
}

static mrb_value
array_keep_if(mrb_state *mrb, mrb_value self)
{
  return filter_in_place(mrb, self, keep_if_step, FALSE);
}

/* Called from the gem's initialisation, after mruby-array-ext's, whose
   methods in Ruby these take the place of. */
void
sieve_array_filters_in_place_init(mrb_state *mrb)
{
  struct RClass *array = mrb->array_class;

  mrb_define_method_id(mrb, array, MRB_SYM_B(reject), array_reject_bang, MRB_ARGS_BLOCK());
  mrb_define_method_id(mrb, array, MRB_SYM(delete_if), array_delete_if, MRB_ARGS_BLOCK());
  /* two methods, as CRuby's Array has: neither is an alias of the other */
  mrb_define_method_id(mrb, array, MRB_SYM_B(select), array_select_bang, MRB_ARGS_BLOCK());
  mrb_define_method_id(mrb, array, MRB_SYM_B(filter), array_select_bang, MRB_ARGS_BLOCK());
  mrb_define_method_id(mrb, array, MRB_SYM(keep_if), array_keep_if, MRB_ARGS_BLOCK());
}
