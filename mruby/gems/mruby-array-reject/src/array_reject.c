/*
 * Array#reject. Where nothing can tell the difference, the block is called
 * from C, which saves the interpreter's loop around each call; everywhere
 * else the method goes on as the Ruby definition in mrblib/array_reject.rb.
 *
 * A block called from C has a C frame below it, and mruby cannot switch
 * fibers across one: Fiber.yield inside a fiber and Fiber#transfer would
 * raise FiberError. So C calls the block only while this state has never
 * made a Fiber (and so no Enumerator#next ran either). A `return`, `break`
 * or exception in the block unwinds through the C frame to where it goes.
 * mrb_yield_loop (a project patch to the VM) calls the block again for each
 * element without leaving the VM in between.
 */
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/data.h>
#include <mruby/internal.h>
#include <mruby/presym.h>
#include <mruby/proc.h>
#include <mruby/variable.h>
#include <mruby/version.h>

#if MRUBY_RELEASE_MAJOR != 3 || MRUBY_RELEASE_MINOR != 3
/* Calling the block from C rests on how this release calls blocks and
   switches fibers; another release needs its own look (and the semantics
   table run). */
#error "mruby-array-reject knows mruby 3.3 only"
#endif

/* What the gem keeps for a state, out of Ruby's reach: a data object of no
   class, which ObjectSpace passes over, held by Array under a name without
   '@', which no Ruby code can read, set or remove. Nothing in Ruby can
   freeze it, so noting a Fiber never fails. */
struct reject_notes {
  mrb_func_t fiber_initialize;  /* Fiber#initialize as mruby-fiber defined it */
  mrb_bool fiber_made;          /* this state has made a Fiber */
};

static const struct mrb_data_type reject_notes_type = {"array reject notes", mrb_free};

static struct reject_notes*
notes(mrb_state *mrb)
{
  mrb_value n = mrb_iv_get(mrb, mrb_obj_value(mrb->array_class), MRB_SYM(__array_reject_notes__));
  return (struct reject_notes*)mrb_data_get_ptr(mrb, n, &reject_notes_type);
}

static mrb_value
fiber_initialize_noted(mrb_state *mrb, mrb_value self)
{
  struct reject_notes *n = notes(mrb);

  n->fiber_made = TRUE;
  return n->fiber_initialize(mrb, self);
}

/* True where a C frame under the block could be seen: the state has made a
   Fiber, or the object of its root fiber (Fiber.current), so a fiber could
   be switched to or from inside the block. */
static mrb_bool
fibers_in_play(mrb_state *mrb)
{
  return mrb->c != mrb->root_c || mrb->root_c->fib || notes(mrb)->fiber_made;
}

static mrb_value
reject_in_ruby(mrb_state *mrb, mrb_value self)
{
  struct RClass *c = mrb->array_class;
  mrb_method_t m = mrb_method_search_vm(mrb, &c, MRB_SYM(__reject_in_ruby));

  if (MRB_METHOD_UNDEF_P(m) || MRB_METHOD_FUNC_P(m)) {
    mrb_raise(mrb, E_NOTIMP_ERROR, "Array#reject lost its Ruby definition");
  }
  /* A tail call, as Method#call makes one: the Ruby method takes this C
     method's place on the call stack. */
  return mrb_exec_irep(mrb, self, (struct RProc*)MRB_METHOD_PROC(m));
}

#ifndef MRB_YIELD_LOOP
/* The VM's own loop comes with the project's patch
   0014-yield-loop-stays-in-the-vm; without it (bench/run builds the
   interpreter with the patches up to each one) the block is called one
   call at a time. */
struct mrb_yield_loop;
typedef mrb_bool mrb_yield_loop_step(mrb_state *mrb, struct mrb_yield_loop *loop, mrb_value result, mrb_value *next);
struct mrb_yield_loop {
  mrb_yield_loop_step *step;
};

static mrb_value
mrb_yield_loop(mrb_state *mrb, mrb_value block, mrb_value arg, struct mrb_yield_loop *loop)
{
  int arena = mrb_gc_arena_save(mrb);

  for (;;) {
    mrb_value v = mrb_yield(mrb, block, arg);
    if (!loop->step(mrb, loop, v, &arg)) return v;
    mrb_gc_arena_restore(mrb, arena);
  }
}
#endif

/* A pass over the receiver, its block called by mrb_yield_loop. */
struct reject_pass {
  struct mrb_yield_loop loop;   /* first: the step gets the pass back from it */
  mrb_value self;               /* the receiver, held by the caller's frame */
  mrb_value held;               /* [kept, the element being judged], where the
                                   collector sees them even if the block took
                                   the element out of self */
  mrb_int i;
};

static mrb_bool
reject_step(mrb_state *mrb, struct mrb_yield_loop *loop, mrb_value result, mrb_value *next)
{
  struct reject_pass *pass = (struct reject_pass*)loop;
  mrb_value kept = RARRAY_PTR(pass->held)[0];
  mrb_value element = RARRAY_PTR(pass->held)[1];

  if (!mrb_test(result)) {
    mrb_ary_push(mrb, kept, element);
  }
  /* The block may change the receiver: its length and buffer are read
     afresh each time, as CRuby does. */
  if (++pass->i >= RARRAY_LEN(pass->self)) return FALSE;
  *next = RARRAY_PTR(pass->self)[pass->i];
  /* the pass's own Array of two, never frozen nor shared: written in place */
  RARRAY_PTR(pass->held)[1] = *next;
  mrb_field_write_barrier_value(mrb, mrb_basic_ptr(pass->held), *next);
  return TRUE;
}

static mrb_value
array_reject(mrb_state *mrb, mrb_value self)
{
  mrb_value block;

  mrb_get_args(mrb, "&", &block);
  if (mrb_nil_p(block) || fibers_in_play(mrb)) {
    return reject_in_ruby(mrb, self);
  }

  mrb_value kept = mrb_ary_new(mrb);
  if (RARRAY_LEN(self) == 0) return kept;
  struct reject_pass pass = {.loop = {.step = reject_step}, .self = self, .i = 0};
  pass.held = mrb_assoc_new(mrb, kept, RARRAY_PTR(self)[0]);
  mrb_yield_loop(mrb, block, RARRAY_PTR(pass.held)[1], &pass.loop);
  return kept;
}

void
mrb_mruby_array_reject_gem_init(mrb_state *mrb)
{
  /* Held before the notes are allocated, so that neither leaks when
     memory runs out. */
  struct RData *holder = mrb_data_object_alloc(mrb, NULL, NULL, &reject_notes_type);
  mrb_iv_set(mrb, mrb_obj_value(mrb->array_class), MRB_SYM(__array_reject_notes__), mrb_obj_value(holder));
  struct reject_notes *n = (struct reject_notes*)mrb_calloc(mrb, 1, sizeof(struct reject_notes));
  holder->data = n;

  struct RClass *fiber = mrb_class_get_id(mrb, MRB_SYM(Fiber));
  mrb_method_t m = mrb_method_search(mrb, fiber, MRB_SYM(initialize));
  if (!MRB_METHOD_FUNC_P(m)) {
    mrb_raise(mrb, E_NOTIMP_ERROR, "Fiber#initialize is not the C method of mruby-fiber");
  }
  n->fiber_initialize = MRB_METHOD_FUNC(m);
  mrb_define_method_id(mrb, fiber, MRB_SYM(initialize), fiber_initialize_noted,
                       MRB_ARGS_NONE() | MRB_ARGS_BLOCK());
  mrb_define_method_id(mrb, mrb->array_class, MRB_SYM(reject), array_reject, MRB_ARGS_BLOCK());
}

void
mrb_mruby_array_reject_gem_final(mrb_state *mrb)
{
  (void)mrb;
}
