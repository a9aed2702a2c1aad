/* What mruby-array-iteration tells the project's other gems. */
#ifndef SIEVE_ARRAY_ITERATION_H
#define SIEVE_ARRAY_ITERATION_H

#include <mruby.h>

/* Whether self is an Array whose each is this gem's (not a subclass's, a
   prepended module's or a redefined one): its elements can then be read
   directly, as that each reads them. */
mrb_bool sieve_array_each_is_arrays_own(mrb_state *mrb, mrb_value self);

#endif
