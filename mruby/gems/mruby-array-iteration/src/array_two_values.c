/*
 * Enumerable#each_with_index, #inject (and its other name, #reduce) with a
 * block, and #each_with_object, which CRuby's Array takes from Enumerable
 * (they stay Enumerable's here too), on an Array whose each is Array's own
 * (sieve_array_iteration.h): the elements read directly, as CRuby's
 * Array#each reads them under Enumerable's (the length afresh on every
 * step), and the block given two values each pass, as CRuby's
 * rb_yield_values(2, a, b) gives them: |x| takes the first, |x, i| both,
 * |*a| the pair, a lambda of one parameter raises ArgumentError.
 *
 * The block is called through mrb_block_loop_two (the project's patches
 * vm-block-loop-of-a-c-method and vm-block-loop-gives-two-values): the VM
 * runs it with no C frame under it, so that it can switch fibers, and
 * hands each value it returns to the step, which gives the next two. The
 * pass's values (receiver, index, inject's memo) live in VM stack slots
 * that the collector sees and Ruby code cannot reach.
 *
 * On any other receiver, an Array whose each has been redefined, without a
 * block, or for inject's forms with a Symbol (inject(:+), inject(0, :+)),
 * mruby's own method, written in Ruby, goes on in the same frame
 * (mrb_exec_irep) and calls each, as CRuby's does.
 */
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/internal.h>
#include <mruby/presym.h>
#include <mruby/proc.h>
#include <mruby/variable.h>

#include "sieve_array_iteration.h"

#ifndef MRB_BLOCK_LOOP_VALS
#error "mruby-array-iteration needs the project's patch vm-block-loop-of-a-c-method"
#endif

/* The pass's values, in mrb_block_loop's slots: the receiver, the index of
   the element the block was given, and the memo (inject's value so far,
   each_with_object's object), held for the block may assign to its
   parameter. */
enum { PASS_SELF, PASS_INDEX, PASS_MEMO, PASS_VALS };
mrb_static_assert2(PASS_VALS <= MRB_BLOCK_LOOP_VALS, "the two-value passes have more values than mrb_block_loop keeps");

/* Where the methods this file stands in for are kept: instance variables
   of Enumerable whose names Ruby code can neither list nor read (none
   starts with "@"). */
#define RUBY_EACH_WITH_INDEX "__sieve_ruby_each_with_index__"
#define RUBY_INJECT "__sieve_ruby_inject__"
#define RUBY_REDUCE "__sieve_ruby_reduce__"
#define RUBY_EACH_WITH_OBJECT "__sieve_ruby_each_with_object__"

/* The pass's slots, the receiver and the index set. */
static void
pass_init(mrb_value *pass, mrb_value self, mrb_int i, mrb_value memo)
{
  for (int k = 0; k < MRB_BLOCK_LOOP_VALS; k++) pass[k] = mrb_nil_value();
  pass[PASS_SELF] = self;
  pass[PASS_INDEX] = mrb_fixnum_value(i);
  pass[PASS_MEMO] = memo;
}

/* The next index, or -1 past the receiver's end (its length read as the
   block left it). */
static inline mrb_int
next_index(mrb_value *pass)
{
  mrb_int i = mrb_fixnum(pass[PASS_INDEX]) + 1;

  if (i >= RARRAY_LEN(pass[PASS_SELF])) return -1;
  pass[PASS_INDEX] = mrb_fixnum_value(i);
  return i;
}

static mrb_bool
each_with_index_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  mrb_int i = next_index(pass);

  (void)mrb;
  (void)result;
  if (i < 0) {
    next[0] = pass[PASS_SELF];
    return FALSE;
  }
  next[0] = RARRAY_PTR(pass[PASS_SELF])[i];
  next[1] = mrb_fixnum_value(i);
  return TRUE;
}

static mrb_value
enum_each_with_index(mrb_state *mrb, mrb_value self)
{
  const mrb_value *argv;
  mrb_int argc;
  mrb_value block, pass[MRB_BLOCK_LOOP_VALS];

  mrb_get_args(mrb, "*&", &argv, &argc, &block);
  if (argc != 0 || mrb_nil_p(block) || !sieve_array_each_is_arrays_own(mrb, self)) {
    return sieve_kept_ruby_method(mrb, self, RUBY_EACH_WITH_INDEX);
  }
  if (RARRAY_LEN(self) == 0) return self;
  pass_init(pass, self, 0, mrb_nil_value());
  /* returned at once: called from the VM, the loop has only been set up */
  return mrb_block_loop_two(mrb, block, RARRAY_PTR(self)[0], mrb_fixnum_value(0), pass, each_with_index_step);
}

/* inject's: the block's value is the memo, given with the next element */
static mrb_bool
inject_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  mrb_int i = next_index(pass);

  (void)mrb;
  pass[PASS_MEMO] = result;
  next[0] = result;
  if (i < 0) return FALSE;
  next[1] = RARRAY_PTR(pass[PASS_SELF])[i];
  return TRUE;
}

/* inject { |memo, x| } and inject(init) { |memo, x| }; a Symbol is the
   operator only without a block or as the second argument, as in CRuby */
static mrb_value
inject(mrb_state *mrb, mrb_value self, const char *ruby_name)
{
  const mrb_value *argv;
  mrb_int argc;
  mrb_value block, memo, pass[MRB_BLOCK_LOOP_VALS];
  mrb_int first;

  mrb_get_args(mrb, "*&", &argv, &argc, &block);
  if (argc > 1 || mrb_nil_p(block) || !sieve_array_each_is_arrays_own(mrb, self)) {
    return sieve_kept_ruby_method(mrb, self, ruby_name);
  }
  mrb_int len = RARRAY_LEN(self);
  if (argc == 1) {
    memo = argv[0];
    first = 0;
  }
  else {
    /* the first element is the memo; of an empty receiver, nil */
    if (len == 0) return mrb_nil_value();
    memo = RARRAY_PTR(self)[0];
    first = 1;
  }
  if (first >= len) return memo;
  pass_init(pass, self, first, memo);
  return mrb_block_loop_two(mrb, block, memo, RARRAY_PTR(self)[first], pass, inject_step);
}

static mrb_value
enum_inject(mrb_state *mrb, mrb_value self)
{
  return inject(mrb, self, RUBY_INJECT);
}

static mrb_value
enum_reduce(mrb_state *mrb, mrb_value self)
{
  return inject(mrb, self, RUBY_REDUCE);
}

static mrb_bool
each_with_object_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  mrb_int i = next_index(pass);

  (void)mrb;
  (void)result;
  if (i < 0) {
    next[0] = pass[PASS_MEMO];
    return FALSE;
  }
  next[0] = RARRAY_PTR(pass[PASS_SELF])[i];
  next[1] = pass[PASS_MEMO];
  return TRUE;
}

static mrb_value
enum_each_with_object(mrb_state *mrb, mrb_value self)
{
  const mrb_value *argv;
  mrb_int argc;
  mrb_value block, pass[MRB_BLOCK_LOOP_VALS];

  mrb_get_args(mrb, "*&", &argv, &argc, &block);
  if (argc != 1 || mrb_nil_p(block) || !sieve_array_each_is_arrays_own(mrb, self)) {
    return sieve_kept_ruby_method(mrb, self, RUBY_EACH_WITH_OBJECT);
  }
  mrb_value memo = argv[0];
  if (RARRAY_LEN(self) == 0) return memo;
  pass_init(pass, self, 0, memo);
  return mrb_block_loop_two(mrb, block, RARRAY_PTR(self)[0], memo, pass, each_with_object_step);
}

/* Stands in for Enumerable's method of that name, mruby's own in Ruby,
   which is kept to go on with; left as it is unless it is in Ruby. */
static void
stand_in(mrb_state *mrb, struct RClass *enumerable, mrb_sym name, const char *kept, mrb_func_t func)
{
  mrb_method_t m = mrb_method_search(mrb, enumerable, name);

  if (MRB_METHOD_UNDEF_P(m) || MRB_METHOD_FUNC_P(m) || MRB_PROC_CFUNC_P(MRB_METHOD_PROC(m))) return;
  mrb_obj_iv_set(mrb, (struct RObject*)enumerable, mrb_intern_cstr(mrb, kept), mrb_obj_value(MRB_METHOD_PROC(m)));
  mrb_define_method_id(mrb, enumerable, name, func, MRB_ARGS_ANY());
}

void
sieve_array_two_values_init(mrb_state *mrb)
{
  struct RClass *enumerable = mrb_module_get_id(mrb, MRB_SYM(Enumerable));

  stand_in(mrb, enumerable, MRB_SYM(each_with_index), RUBY_EACH_WITH_INDEX, enum_each_with_index);
  stand_in(mrb, enumerable, MRB_SYM(inject), RUBY_INJECT, enum_inject);
  stand_in(mrb, enumerable, MRB_SYM(reduce), RUBY_REDUCE, enum_reduce);
  stand_in(mrb, enumerable, MRB_SYM(each_with_object), RUBY_EACH_WITH_OBJECT, enum_each_with_object);
}
