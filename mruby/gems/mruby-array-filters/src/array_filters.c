/*
 * Array#select and its other name, #filter, as CRuby's: the elements are
 * read from the receiver itself (no method of it is called), the length
 * afresh on every step, and the result is a new Array (never a subclass).
 * As in CRuby, the element kept is the one at the block's index once the
 * block has returned (nil past the end): a block that changes the receiver
 * sees its result change with it.
 *
 * The block is called through mrb_block_loop (the project's patch
 * vm-block-loop-of-a-c-method), as mruby-array-reject's Array#reject is:
 * called from Ruby code, the method's frame stays and the VM runs the block
 * above it, with no C frame between, so that the block can switch fibers;
 * each value the block returns goes to select_step, which keeps the element
 * or not and gives the next. The pass's values (receiver, result, index)
 * live in VM stack slots that the collector sees and Ruby code
 * cannot reach; of the pass, Ruby code can change only the receiver's
 * elements and, found through ObjectSpace, the result, as in CRuby, and the
 * step reads both as it finds them.
 */
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/internal.h>
#include <mruby/presym.h>
#include <mruby/proc.h>
#include <mruby/variable.h>
#include <mruby/version.h>

#include "sieve_array_iteration.h"

#if MRUBY_RELEASE_MAJOR != SIEVE_MRUBY_RELEASE_MAJOR || MRUBY_RELEASE_MINOR != SIEVE_MRUBY_RELEASE_MINOR
/* mrb_block_loop rests on how the project's release (mruby/X.Y/) calls
   blocks and switches fibers; another release needs its own look (and the
   semantics table run). */
#error "mruby-array-filters is built into another mruby release than the project's"
#endif
#ifndef MRB_BLOCK_LOOP_VALS
#error "mruby-array-filters needs the project's patch vm-block-loop-of-a-c-method"
#endif

/* The pass's values, in mrb_block_loop's slots. */
enum { PASS_SELF, PASS_KEPT, PASS_INDEX, PASS_VALS };
mrb_static_assert2(PASS_VALS <= MRB_BLOCK_LOOP_VALS, "select's pass has more values than mrb_block_loop keeps");

/* The most elements the result has room for at the start: a receiver's
   length up to this, as the result of a pass that keeps them all; past
   it the result grows as it fills. */
#define KEPT_ROOM_MAX 65536

/* The steps run on every block call; the build's profile, trained on
   sieve's script, finds them cold and would call their helpers. */
#if defined(__GNUC__) || defined(__clang__)
#define NOINLINE __attribute__((noinline))
#define ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define NOINLINE
#define ALWAYS_INLINE inline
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
static ALWAYS_INLINE void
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
select_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  struct RArray *self = mrb_ary_ptr(pass[PASS_SELF]);
  mrb_value kept = pass[PASS_KEPT];
  mrb_int i = mrb_fixnum(pass[PASS_INDEX]);
  /* the block may have changed the receiver: read as it is now, once
     (keeping changes only the result) */
  mrb_int len = ARY_LEN(self);
  const mrb_value *ptr = ARY_PTR(self);

  if (mrb_test(result)) {
    keep(mrb, kept, i < len ? ptr[i] : mrb_nil_value());
  }
  if (++i >= len) {
    *next = kept;
    return FALSE;
  }
  pass[PASS_INDEX] = mrb_fixnum_value(i);
  *next = ptr[i];
  return TRUE;
}

static mrb_value
array_select(mrb_state *mrb, mrb_value self)
{
  mrb_value block;

  mrb_get_args(mrb, "&", &block);
  if (!mrb_array_p(self)) {
    /* only a Proc of this method found through ObjectSpace gets here */
    mrb_raise(mrb, E_TYPE_ERROR, "Array#select called on a non-Array");
  }
  if (mrb_nil_p(block)) return sieve_array_enumerator(mrb, self, mrb_get_mid(mrb));

  mrb_int len = RARRAY_LEN(self);
  if (len == 0) return mrb_ary_new(mrb);
  mrb_value kept = mrb_ary_new_capa(mrb, len < KEPT_ROOM_MAX ? len : KEPT_ROOM_MAX);
  mrb_value pass[MRB_BLOCK_LOOP_VALS] = {mrb_nil_value()};
  pass[PASS_SELF] = self;
  pass[PASS_KEPT] = kept;
  pass[PASS_INDEX] = mrb_fixnum_value(0);
  /* returned at once: called from the VM, the loop has only been set up */
  return mrb_block_loop(mrb, block, RARRAY_PTR(self)[0], pass, select_step);
}

/*
 * Enumerable#filter_map and #partition, which CRuby's Array takes from
 * Enumerable (they stay Enumerable's here too): on an Array whose each is
 * Array's own, they go through its elements as CRuby's Array#each does
 * (read directly, the length afresh on every step), with the block run by
 * the VM as above; on any other receiver, or an Array whose each has been
 * redefined (its class's, a subclass's, a prepended module's), mruby's own
 * method, written in Ruby, goes on in the same frame (mrb_exec_irep) and
 * calls each, as CRuby's does.
 */

/* Where the methods this gem stands in for are kept: instance variables of
   Enumerable whose names Ruby code can neither list nor read (neither
   starts with "@"). */
#define RUBY_FILTER_MAP "__sieve_ruby_filter_map__"
#define RUBY_PARTITION "__sieve_ruby_partition__"

static mrb_bool
filter_map_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  struct RArray *self = mrb_ary_ptr(pass[PASS_SELF]);
  mrb_value kept = pass[PASS_KEPT];
  mrb_int i = mrb_fixnum(pass[PASS_INDEX]) + 1;

  if (mrb_test(result)) {
    keep(mrb, kept, result);
  }
  if (i >= ARY_LEN(self)) {
    *next = kept;
    return FALSE;
  }
  pass[PASS_INDEX] = mrb_fixnum_value(i);
  *next = ARY_PTR(self)[i];
  return TRUE;
}

static mrb_value
enumerable_filter_map(mrb_state *mrb, mrb_value self)
{
  mrb_value block;

  mrb_get_args(mrb, "&", &block);
  if (!mrb_array_p(self)) return sieve_kept_ruby_method(mrb, self, RUBY_FILTER_MAP);
  if (mrb_nil_p(block)) return sieve_array_enumerator(mrb, self, mrb_get_mid(mrb));
  if (!sieve_array_each_is_arrays_own(mrb, self)) return sieve_kept_ruby_method(mrb, self, RUBY_FILTER_MAP);

  mrb_int len = RARRAY_LEN(self);
  if (len == 0) return mrb_ary_new(mrb);
  mrb_value pass[MRB_BLOCK_LOOP_VALS] = {mrb_nil_value()};
  pass[PASS_SELF] = self;
  pass[PASS_KEPT] = mrb_ary_new(mrb);
  pass[PASS_INDEX] = mrb_fixnum_value(0);
  return mrb_block_loop(mrb, block, RARRAY_PTR(self)[0], pass, filter_map_step);
}

/* partition's pass: the receiver, the pair of results (an Array that Ruby
   code cannot find until the method returns it: its class is set then),
   the element the block was given (held for the block may take it out of
   the receiver, or assign to its parameter) and its index. */
enum { PART_SELF, PART_PAIR, PART_ELEMENT, PART_INDEX, PART_VALS };
mrb_static_assert2(PART_VALS <= MRB_BLOCK_LOOP_VALS, "partition's pass has more values than mrb_block_loop keeps");

static mrb_bool
partition_step(mrb_state *mrb, mrb_value *pass, mrb_value result, mrb_value *next)
{
  struct RArray *self = mrb_ary_ptr(pass[PART_SELF]);
  struct RArray *pair = mrb_ary_ptr(pass[PART_PAIR]);
  mrb_int i = mrb_fixnum(pass[PART_INDEX]) + 1;

  /* into the first Array or the second, which Ruby code may have frozen
     or changed, found through ObjectSpace, as in CRuby */
  mrb_ary_push(mrb, ARY_PTR(pair)[mrb_test(result) ? 0 : 1], pass[PART_ELEMENT]);
  if (i >= ARY_LEN(self)) {
    pair->c = mrb->array_class;
    *next = pass[PART_PAIR];
    return FALSE;
  }
  pass[PART_INDEX] = mrb_fixnum_value(i);
  mrb_value x = ARY_PTR(self)[i];
  pass[PART_ELEMENT] = x;
  *next = x;
  return TRUE;
}

static mrb_value
enumerable_partition(mrb_state *mrb, mrb_value self)
{
  mrb_value block;

  mrb_get_args(mrb, "&", &block);
  if (!mrb_array_p(self)) return sieve_kept_ruby_method(mrb, self, RUBY_PARTITION);
  if (mrb_nil_p(block)) return sieve_array_enumerator(mrb, self, mrb_get_mid(mrb));
  if (!sieve_array_each_is_arrays_own(mrb, self)) return sieve_kept_ruby_method(mrb, self, RUBY_PARTITION);

  mrb_value pair = mrb_assoc_new(mrb, mrb_ary_new(mrb), mrb_ary_new(mrb));
  if (RARRAY_LEN(self) == 0) return pair;
  mrb_ary_ptr(pair)->c = NULL;
  mrb_value pass[MRB_BLOCK_LOOP_VALS] = {mrb_nil_value()};
  pass[PART_SELF] = self;
  pass[PART_PAIR] = pair;
  pass[PART_ELEMENT] = RARRAY_PTR(self)[0];
  pass[PART_INDEX] = mrb_fixnum_value(0);
  return mrb_block_loop(mrb, block, pass[PART_ELEMENT], pass, partition_step);
}

/* Stands in for Enumerable's method of that name, mruby's own in Ruby,
   which is kept to go on with; left as it is unless it is in Ruby. */
static void
stand_in(mrb_state *mrb, struct RClass *enumerable, mrb_sym name, const char *kept, mrb_func_t func)
{
  mrb_method_t m = mrb_method_search(mrb, enumerable, name);

  if (MRB_METHOD_UNDEF_P(m) || MRB_METHOD_FUNC_P(m) || MRB_PROC_CFUNC_P(MRB_METHOD_PROC(m))) return;
  mrb_obj_iv_set(mrb, (struct RObject*)enumerable, mrb_intern_cstr(mrb, kept), mrb_obj_value(MRB_METHOD_PROC(m)));
  mrb_define_method_id(mrb, enumerable, name, func, MRB_ARGS_BLOCK());
}

/* Array#reject!, delete_if, select!, filter! and keep_if
   (array_filters_in_place.c) */
void sieve_array_filters_in_place_init(mrb_state *mrb);

void
mrb_mruby_array_filters_gem_init(mrb_state *mrb)
{
  struct RClass *enumerable = mrb_module_get_id(mrb, MRB_SYM(Enumerable));

  /* two methods, as CRuby's Array has: neither is an alias of the other */
  mrb_define_method_id(mrb, mrb->array_class, MRB_SYM(select), array_select, MRB_ARGS_BLOCK());
  mrb_define_method_id(mrb, mrb->array_class, MRB_SYM(filter), array_select, MRB_ARGS_BLOCK());
  stand_in(mrb, enumerable, MRB_SYM(filter_map), RUBY_FILTER_MAP, enumerable_filter_map);
  stand_in(mrb, enumerable, MRB_SYM(partition), RUBY_PARTITION, enumerable_partition);
  sieve_array_filters_in_place_init(mrb);
}

void
mrb_mruby_array_filters_gem_final(mrb_state *mrb)
{
  (void)mrb;
}
