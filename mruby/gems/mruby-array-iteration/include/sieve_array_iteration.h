/* What mruby-array-iteration tells the project's other gems. */
#ifndef SIEVE_ARRAY_ITERATION_H
#define SIEVE_ARRAY_ITERATION_H

#include <mruby.h>
#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/internal.h>
#include <mruby/presym.h>
#include <mruby/proc.h>
#include <mruby/variable.h>

/* Whether self is an Array whose each is this gem's (not a subclass's, a
   prepended module's or a redefined one): its elements can then be read
   directly, as that each reads them. */
mrb_bool sieve_array_each_is_arrays_own(mrb_state *mrb, mrb_value self);

/* The Array methods' own checks and fallbacks, one copy for the gems. */

/* Only a Proc of these methods found through ObjectSpace is called on
   another receiver. */
static inline void
sieve_check_array(mrb_state *mrb, mrb_value self)
{
  if (!mrb_array_p(self)) {
    mrb_raise(mrb, E_TYPE_ERROR, "an Array's method called on a non-Array");
  }
}

/* As Kernel#to_enum would, without calling the receiver's; its size is
   the receiver's length, as CRuby's. */
static inline mrb_value
sieve_array_enumerator(mrb_state *mrb, mrb_value self, mrb_sym mid)
{
  struct RClass *enumerator = mrb_class_get_id(mrb, MRB_SYM(Enumerator));
  return mrb_funcall_id(mrb, mrb_obj_value(enumerator), MRB_SYM(new), 2, self, mrb_symbol_value(mid));
}

/* The Ruby method a C method stands in for, kept in its environment. */
static inline mrb_value
sieve_replaced_method(mrb_state *mrb, mrb_value self)
{
  return mrb_exec_irep(mrb, self, mrb_proc_ptr(mrb_proc_cfunc_env_get(mrb, 0)));
}

/* mruby's own Enumerable method kept under name (an Enumerable variable
   that Ruby cannot name), run in the same frame: its frame, its arguments
   and its block are this call's. */
static inline mrb_value
sieve_kept_ruby_method(mrb_state *mrb, mrb_value self, const char *name)
{
  struct RClass *enumerable = mrb_module_get_id(mrb, MRB_SYM(Enumerable));
  mrb_value p = mrb_iv_get(mrb, mrb_obj_value(enumerable), mrb_intern_cstr(mrb, name));
  return mrb_exec_irep(mrb, self, mrb_proc_ptr(p));
}

/* A C method in place of a Ruby one, holding it for its fallback: func
   defined on target as mid, in place of from's own mid, which it keeps
   in its environment (for sieve_replaced_method). from's methods are
   read from its own table, not looked up: a lookup at start-up would go
   through the method cache on every state made, and tilt the
   profile-guided build's view of mrb_vm_find_method (bench/README.md).
   A method not there stops the state's making. */
struct sieve_stand_in {
  struct RClass *target;
  mrb_sym mid;
  mrb_func_t func;
  mrb_method_t replaced;
};

static inline int
sieve_find_replaced(mrb_state *mrb, mrb_sym mid, mrb_method_t m, void *data)
{
  struct sieve_stand_in *r = (struct sieve_stand_in*)data;

  (void)mrb;
  for (; r->func; r++) {
    if (r->mid == mid) r->replaced = m;
  }
  return 0;
}

/* list: ended by an entry whose func is NULL; gem: for the message */
static inline void
sieve_stand_in_for(mrb_state *mrb, struct RClass *from, struct sieve_stand_in *list, const char *gem)
{
  mrb_mt_foreach(mrb, from, sieve_find_replaced, list);
  for (struct sieve_stand_in *r = list; r->func; r++) {
    mrb_value kept;
    mrb_method_t m;

    if (MRB_METHOD_UNDEF_P(r->replaced)) {
      mrb_raisef(mrb, E_NOTIMP_ERROR, "%s: no %C#%n to replace", gem, from, r->mid);
    }
    if (MRB_METHOD_FUNC_P(r->replaced)) {
      kept = mrb_obj_value(mrb_proc_new_cfunc(mrb, MRB_METHOD_FUNC(r->replaced)));
    }
    else {
      kept = mrb_obj_value(MRB_METHOD_PROC(r->replaced));
    }
    MRB_METHOD_FROM_PROC(m, mrb_proc_new_cfunc_with_env(mrb, r->func, 1, &kept));
    mrb_define_method_raw(mrb, r->target, r->mid, m);
  }
}

#endif
