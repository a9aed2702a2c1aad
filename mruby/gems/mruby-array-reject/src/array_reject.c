/*
 * Array#reject, as CRuby's: the elements are read from the receiver itself
 * (no method of it is called), the length afresh on every step, and the
 * result is a new Array (never a subclass).
 *
 * The block is called through mrb_block_loop, which the project's patch
 * vm-block-loop-of-a-c-method adds to the VM: called from Ruby code,
 * reject's frame stays and the VM runs the block above it, with no C frame
 * between, so that the block can switch fibers; each value the block
 * returns goes to reject_step, which keeps the element or not and gives
 * the next. With the project's patch
 * block-loop-return-and-restart-in-place the step is the VM's own
 * (mrb_block_step_reject), which it runs in place of a call; the one here
 * serves the fixes alone. The pass's values (receiver, result, element,
 * index) live in VM stack slots that the collector sees
 * and Ruby code cannot reach: no object of the pass is visible to
 * ObjectSpace, and nothing in them can be changed by Ruby code but the
 * receiver's elements and the result, which CRuby's reject shows as well,
 * and which the step reads as it finds them.
 */
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/internal.h>
#include <mruby/presym.h>
#include <mruby/version.h>

#if MRUBY_RELEASE_MAJOR != SIEVE_MRUBY_RELEASE_MAJOR || MRUBY_RELEASE_MINOR != SIEVE_MRUBY_RELEASE_MINOR
/* mrb_block_loop rests on how the project's release (mruby/X.Y/) calls
   blocks and switches fibers; another release needs its own look (and the
   semantics table run). */
#error "mruby-array-reject is built into another mruby release than the project's"
#endif
#ifndef MRB_BLOCK_LOOP_VALS
#error "mruby-array-reject needs the project's patch vm-block-loop-of-a-c-method"
#endif

/* The pass's values, in mrb_block_loop's slots. */
#ifdef MRB_BLOCK_STEP_REJECT
enum {
  PASS_SELF = MRB_REJECT_SELF, PASS_KEPT = MRB_REJECT_KEPT,
  PASS_ELEMENT = MRB_REJECT_ELEMENT, PASS_INDEX = MRB_REJECT_INDEX,
  PASS_VALS = MRB_REJECT_VALS
};
#else
enum { PASS_SELF, PASS_KEPT, PASS_ELEMENT, PASS_INDEX, PASS_VALS };
#endif
/* An enumerator is no preprocessor number: the compiler checks it. */
mrb_static_assert2(PASS_VALS <= MRB_BLOCK_LOOP_VALS, "reject's pass has more values than mrb_block_loop keeps");

/* The most elements the result has room for at the start: a receiver's
   length up to this, as the result of a pass that keeps them all; past
   it the result grows as it fills. */
#define KEPT_ROOM_MAX 65536

#ifdef MRB_BLOCK_STEP_REJECT
#define reject_step mrb_block_step_reject
#else
#if defined(__GNUC__) || defined(__clang__)
#define NOINLINE __attribute__((noinline))
#else
#define NOINLINE
#endif

/* Out of line, so that the step's common path calls nothing and saves no
   registers: the collector told of an object kept, and mrb_ary_push,
   which may raise (out of memory, or a frozen result, as in CRuby): the
   VM unwinds from the step as from the block. */
static NOINLINE void
kept_object(mrb_state *mrb, struct RArray *a, mrb_value x)
{
  mrb_field_write_barrier_value(mrb, (struct RBasic*)a, x);
}

static NOINLINE void
keep_by_push(mrb_state *mrb, mrb_value kept, mrb_value x)
{
  mrb_ary_push(mrb, kept, x);
}

/* Keeps x in the result: in place while the result has room, is its own
   (not sharing a buffer) and is not frozen, as it is unless Ruby code
   took it through ObjectSpace and changed it; else by mrb_ary_push. */
static inline void
keep(mrb_state *mrb, mrb_value kept, mrb_value x)
{
  struct RArray *a = mrb_ary_ptr(kept);

  if (!ARY_EMBED_P(a) && !ARY_SHARED_P(a) && !mrb_frozen_p(a) &&
      a->as.heap.len < a->as.heap.aux.capa) {
    a->as.heap.ptr[a->as.heap.len++] = x;
    if (!mrb_immediate_p(x)) kept_object(mrb, a, x);
  }
  else {
    keep_by_push(mrb, kept, x);
  }
}

static mrb_bool
reject_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  struct RArray *self = mrb_ary_ptr(pass[PASS_SELF]);
  mrb_value kept = pass[PASS_KEPT];
  mrb_int i = mrb_fixnum(pass[PASS_INDEX]) + 1;

  if (!mrb_test(result)) {
    keep(mrb, kept, pass[PASS_ELEMENT]);
  }
  /* the block may have changed the receiver: read as it is now */
  if (i >= ARY_LEN(self)) {
    *next = kept;
    return FALSE;
  }
  pass[PASS_INDEX] = mrb_fixnum_value(i);
  /* held in its slot too: the block may take it out of the receiver, or
     assign to its parameter */
  mrb_value x = ARY_PTR(self)[i];
  pass[PASS_ELEMENT] = x;
  *next = x;
  return TRUE;
}
#endif

static mrb_value
array_reject(mrb_state *mrb, mrb_value self)
{
  mrb_value block;

  mrb_get_args(mrb, "&", &block);
  if (!mrb_array_p(self)) {
    /* only a Proc of this method found through ObjectSpace gets here */
    mrb_raise(mrb, E_TYPE_ERROR, "Array#reject called on a non-Array");
  }
  if (mrb_nil_p(block)) {
    /* as Kernel#to_enum would, without calling the receiver's */
    struct RClass *enumerator = mrb_class_get_id(mrb, MRB_SYM(Enumerator));
    return mrb_funcall_id(mrb, mrb_obj_value(enumerator), MRB_SYM(new), 2, self,
                          mrb_symbol_value(MRB_SYM(reject)));
  }

  mrb_int len = RARRAY_LEN(self);
  if (len == 0) return mrb_ary_new(mrb);
  mrb_value kept = mrb_ary_new_capa(mrb, len < KEPT_ROOM_MAX ? len : KEPT_ROOM_MAX);
  mrb_value pass[MRB_BLOCK_LOOP_VALS] = {mrb_nil_value()};
  pass[PASS_SELF] = self;
  pass[PASS_KEPT] = kept;
  pass[PASS_ELEMENT] = RARRAY_PTR(self)[0];
  pass[PASS_INDEX] = mrb_fixnum_value(0);
  /* returned at once: called from the VM, the loop has only been set up */
  return mrb_block_loop(mrb, block, pass[PASS_ELEMENT], pass, reject_step);
}

void
mrb_mruby_array_reject_gem_init(mrb_state *mrb)
{
  mrb_define_method_id(mrb, mrb->array_class, MRB_SYM(reject), array_reject, MRB_ARGS_BLOCK());
}

void
mrb_mruby_array_reject_gem_final(mrb_state *mrb)
{
  (void)mrb;
}
