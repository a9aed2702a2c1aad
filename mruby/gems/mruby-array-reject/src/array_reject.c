/*
 * Array#reject, as CRuby's: the elements are read from the receiver itself
 * (no method of it is called), the length afresh on every step, and the
 * result is a new Array (never a subclass).
 *
 * The block is called through mrb_block_loop, which the project's patch
 * vm-block-loop-of-a-c-method adds to the VM: called from Ruby code,
 * reject's frame stays and the VM runs the block above it, with no C frame
 * between, so that the block can switch fibers; each value the block
 * returns goes to reject's step, the VM's own (mrb_block_step_reject, from
 * the same patch), which keeps the element or not and gives the next.
 * The pass's values (receiver, result, element, index: MRB_REJECT_*)
 * live in VM stack slots that the collector sees and Ruby code cannot
 * reach: no object of the pass is visible to ObjectSpace, and nothing in
 * them can be changed by Ruby code but the receiver's elements and the
 * result, which CRuby's reject shows as well, and which the step reads as
 * it finds them.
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

/* The most elements the result has room for at the start: a receiver's
   length up to this, as the result of a pass that keeps them all; past
   it the result grows as it fills. */
#define KEPT_ROOM_MAX 65536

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
  pass[MRB_REJECT_SELF] = self;
  pass[MRB_REJECT_KEPT] = kept;
  pass[MRB_REJECT_ELEMENT] = RARRAY_PTR(self)[0];
  pass[MRB_REJECT_INDEX] = mrb_fixnum_value(0);
  /* returned at once: called from the VM, the loop has only been set up */
  return mrb_block_loop(mrb, block, pass[MRB_REJECT_ELEMENT], pass, mrb_block_step_reject);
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
