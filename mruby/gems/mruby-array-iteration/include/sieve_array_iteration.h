/* What mruby-array-iteration tells the project's other gems. */
#ifndef SIEVE_ARRAY_ITERATION_H
#define SIEVE_ARRAY_ITERATION_H

#include <mruby.h>
#include <mruby/array.h>
#include <mruby/internal.h>
#include <mruby/presym.h>
#include <mruby/proc.h>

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

#endif
