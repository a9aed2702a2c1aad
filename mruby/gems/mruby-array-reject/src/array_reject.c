/*
 * Array#reject. Where nothing can tell the difference, the block is called
 * from C, which saves the interpreter's loop around each call; everywhere
 * else the method goes on as the Ruby definition in mrblib/array_reject.rb.
 *
 * A block called from C has a C frame below it, and mruby cannot switch
 * fibers across one: Fiber.yield inside a fiber and Fiber#transfer would
 * raise FiberError. So C calls the block only while this state has never
 * made a Fiber (and so no Enumerator#next ran either).
 *
 * mruby 3.1 also takes a `return` from a block called from C as `next`, so
 * there the Ruby definition always runs; 3.3 unwinds it through the C frame
 * to the method the block belongs to, as it does break and raise.
 */
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/proc.h>
#include <mruby/variable.h>
#include <mruby/version.h>

/* mruby's tail call from a C method into a method written in Ruby, as
   Method#call uses it: the Ruby method replaces the C one on the call
   stack. Defined in 3.1 and 3.3 alike; no public header declares it. */
mrb_value mrb_exec_irep(mrb_state *mrb, mrb_value self, struct RProc *p);

#if MRUBY_RELEASE_MAJOR != 3 || (MRUBY_RELEASE_MINOR != 1 && MRUBY_RELEASE_MINOR != 3)
/* Both paths rest on how these releases call blocks and switch fibers;
   another release needs its own look (and the semantics table run). */
#error "mruby-array-reject knows mruby 3.1 and 3.3 only"
#endif
#define C_BLOCK_CALLS (MRUBY_RELEASE_MINOR == 3)

static mrb_value
reject_in_ruby(mrb_state *mrb, mrb_value self)
{
  struct RClass *c = mrb->array_class;
  mrb_method_t m = mrb_method_search_vm(mrb, &c, mrb_intern_lit(mrb, "__reject_in_ruby"));

  if (MRB_METHOD_UNDEF_P(m) || MRB_METHOD_FUNC_P(m)) {
    mrb_raise(mrb, E_NOTIMP_ERROR, "Array#reject lost its Ruby definition");
  }
  return mrb_exec_irep(mrb, self, (struct RProc*)MRB_METHOD_PROC(m));
}

#if C_BLOCK_CALLS

/* Where the state notes that a Fiber was made: an object of its own, held
   under a name no Ruby code can spell, so that freezing Array or Fiber
   cannot get in the way. */
static mrb_sym
notes_name(mrb_state *mrb)
{
  return mrb_intern_lit(mrb, "array reject notes");
}

static mrb_sym
fiber_made_name(mrb_state *mrb)
{
  return mrb_intern_lit(mrb, "fiber made");
}

static mrb_value
notes(mrb_state *mrb)
{
  return mrb_iv_get(mrb, mrb_obj_value(mrb->array_class), notes_name(mrb));
}

/* Fiber#initialize as mruby-fiber defined it; the same in every state. */
static mrb_func_t fiber_initialize;

static mrb_value
fiber_initialize_noted(mrb_state *mrb, mrb_value self)
{
  mrb_value n = notes(mrb);

  if (!mrb_nil_p(n)) {
    mrb_iv_set(mrb, n, fiber_made_name(mrb), mrb_true_value());
  }
  return fiber_initialize(mrb, self);
}

/* True while a C frame under the block cannot be seen: the state has never
   made a Fiber, nor the object of its root fiber (Fiber.current), so no
   fiber can be switched to or from inside the block. */
static mrb_bool
no_fiber_ever(mrb_state *mrb)
{
  if (mrb->c != mrb->root_c || mrb->root_c->fib) return FALSE;
  mrb_value n = notes(mrb);
  return !mrb_nil_p(n) && !mrb_test(mrb_iv_get(mrb, n, fiber_made_name(mrb)));
}

static mrb_value
array_reject(mrb_state *mrb, mrb_value self)
{
  mrb_value block;

  mrb_get_args(mrb, "&", &block);
  if (mrb_nil_p(block) || !no_fiber_ever(mrb)) {
    return reject_in_ruby(mrb, self);
  }

  mrb_value kept = mrb_ary_new(mrb);
  int arena = mrb_gc_arena_save(mrb);
  /* The block may change the receiver: its length and buffer are read
     afresh each time, as CRuby does. */
  for (mrb_int i = 0; i < RARRAY_LEN(self); i++) {
    mrb_value element = RARRAY_PTR(self)[i];
    /* Kept alive until pushed, even if the block took it out of self. */
    mrb_gc_protect(mrb, element);
    if (!mrb_test(mrb_yield(mrb, block, element))) {
      mrb_ary_push(mrb, kept, element);
    }
    mrb_gc_arena_restore(mrb, arena);
  }
  return kept;
}

static void
note_fibers(mrb_state *mrb)
{
  struct RBasic *n = mrb_obj_alloc(mrb, MRB_TT_OBJECT, mrb->object_class);
  mrb_iv_set(mrb, mrb_obj_value(mrb->array_class), notes_name(mrb), mrb_obj_value(n));

  if (!mrb_class_defined(mrb, "Fiber")) return;
  struct RClass *fiber = mrb_class_get(mrb, "Fiber");
  mrb_method_t m = mrb_method_search(mrb, fiber, mrb_intern_lit(mrb, "initialize"));
  mrb_func_t f = MRB_METHOD_CFUNC(m);
  if (f != fiber_initialize_noted) {
    if (!f) {
      mrb_raise(mrb, E_NOTIMP_ERROR, "Fiber#initialize is not the C method of mruby-fiber");
    }
    fiber_initialize = f;
  }
  mrb_define_method(mrb, fiber, "initialize", fiber_initialize_noted,
                    MRB_ARGS_NONE() | MRB_ARGS_BLOCK());
}

#else

static mrb_value
array_reject(mrb_state *mrb, mrb_value self)
{
  return reject_in_ruby(mrb, self);
}

static void
note_fibers(mrb_state *mrb)
{
  (void)mrb;
}

#endif

void
mrb_mruby_array_reject_gem_init(mrb_state *mrb)
{
  note_fibers(mrb);
  mrb_define_method(mrb, mrb->array_class, "reject", array_reject, MRB_ARGS_BLOCK());
}

void
mrb_mruby_array_reject_gem_final(mrb_state *mrb)
{
  (void)mrb;
}
