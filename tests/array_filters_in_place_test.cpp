// Array#reject!, #delete_if, #select!, #filter! and #keep_if as Ruby code
// sees them (mruby-array-filters' array_filters_in_place.c): every row is a
// snippet, evaluated in a state of its own, and the text its value
// inspects to, CRuby 3.1's. The table runs in a fresh state and again after
// the state has made fibers; then the block in C, from Ruby code and called
// from C. mruby 3.3's own methods, in Ruby, delete each element as they go
// (no stale slots, no gap to close) and make their Enumerators without a
// size: a system library skips the tables.
//
// The rows that leave the pass early (break_closes_the_gap,
// raise_closes_the_gap, return_from_the_enclosing_method_closes_the_gap,
// ensure_clauses_see_the_receiver_in_order, break_through_a_method_between,
// break_and_raise_through_send_and_method_call, frozen_during_the_pass, the
// raising blocks in C) rest on the patch vm-block-loop-finishes-when-abandoned:
// without the VM telling the step, the receiver keeps its stale slots.
// sieve's gem set has no catch and throw (mruby-catch), whose throw unwinds
// as break does (OP_RETURN's loop), so no row throws.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/compile.h>
#include <mruby/proc.h>
#include <mruby/variable.h>

#include "state.hpp"
#include "support/row_name.hpp"
#include "support/ruby_snippet.hpp"
#include "support/snippet_table.hpp"

namespace sieve::test {
namespace {

// Null means the tests run; any other value is the reason they are skipped with. The preprocessor
// constant settles it at build time, so a whole binary either runs these checks or skips them. The
// snippet table takes the pointer as its skip condition, and the two parameterised tests below
// compare it with nullptr before streaming it into GTEST_SKIP. Keep nullptr, and not an empty
// string, as the value for the tuned library: an empty string is not null, so both tests would
// skip there too.
constexpr const char* on_a_system_library =
    SIEVE_LINKS_TUNED_MRUBY ? nullptr
                            : "a system library has mruby's own in-place filters in Ruby, which delete as they go, not CRuby's pass";

// Return values, Enumerators and their sizes; the receiver seen during the
// pass (the kept elements moved down, the slots after them stale) and
// changed by the block (cleared, shifted, pushed, popped, frozen); every way
// out of the block (next, redo, break, raise, return, through ensure
// clauses, a method between, send and Method#call, an orphan proc); fibers,
// resumed to the end and abandoned; the collector during the pass;
// subclasses, lambdas, symbols and Method objects; what Ruby code can see.
const snippet_case cases[] = {
    {"return_values",
     "[[1, 2, 3, 4].reject! { |x| x % 2 == 0 }, [1, 3].reject! { |x| x % 2 == 0 }, [1, 3].delete_if { |x| x % 2 == 0 }, [1, 2, 3].select! { |x| x > 1 }, [1, 2].select! { true }, [1, 2].keep_if { true }, [1, 2, 3].keep_if { |x| x == 2 }, [1, 2, 3].filter! { |x| x != 2 }, [1, 2].filter! { 1 }]",
     "[[1, 3], nil, [1, 3], [2, 3], nil, [1, 2], [2], [1, 3], nil]"},
    {"the_receiver_is_changed_and_returned",
     "a = [1, 2, 3, 4]; [a.reject! { |x| x == 2 }.equal?(a), a.delete_if { false }.equal?(a), a.select! { |x| x != 3 }.equal?(a), a.keep_if { true }.equal?(a), a.filter! { |x| x == 1 }.equal?(a), a]",
     "[true, true, true, true, true, [1]]"},
    {"empty_receiver_never_calls_the_block",
     "calls = 0; [[].reject! { calls += 1 }, [].delete_if { calls += 1 }, [].select! { calls += 1 }, [].filter! { calls += 1 }, [].keep_if { calls += 1 }, calls]",
     "[nil, [], nil, nil, [], 0]"},
    {"no_block_gives_an_enumerator_of_its_name_and_size",
     "a = [1, 2, 3]; es = [a.reject!, a.delete_if, a.select!, a.filter!, a.keep_if, a.send(:filter!)]; a << 4; [es.map(&:inspect), es.map(&:size), [].reject!.size]",
     "[[\"#<Enumerator: [1, 2, 3, 4]:reject!>\", \"#<Enumerator: [1, 2, 3, 4]:delete_if>\", \"#<Enumerator: [1, 2, 3, 4]:select!>\", \"#<Enumerator: [1, 2, 3, 4]:filter!>\", \"#<Enumerator: [1, 2, 3, 4]:keep_if>\", \"#<Enumerator: [1, 2, 3, 4]:filter!>\"], [4, 4, 4, 4, 4, 4], 0]"},
    {"enumerator_runs_the_pass",
     "a = [5, 6, 7, 8]; b = [5, 6, 7]; c = [1, 2, 3]; [a.reject!.with_index { |x, i| i % 2 == 1 }, a, b.keep_if.each { |x| x != 6 }, b, c.delete_if.each_with_index { |x, i| i == 0 }, c]",
     "[[5, 7], [5, 7], [5, 7], [5, 7], [2, 3], [2, 3]]"},
    {"the_block_sees_the_stale_slots",
     "a = [1, 2, 3, 4, 5, 6]; seen = []; r = a.reject! { |x| seen << a.dup; x % 2 == 0 }; b = [1, 2, 3, 4]; seen_b = []; b.keep_if { |x| seen_b << b.dup; x > 2 }; [r, a, seen, b, seen_b]",
     "[[1, 3, 5], [1, 3, 5], [[1, 2, 3, 4, 5, 6], [1, 2, 3, 4, 5, 6], [1, 2, 3, 4, 5, 6], [1, 3, 3, 4, 5, 6], [1, 3, 3, 4, 5, 6], [1, 3, 5, 4, 5, 6]], [3, 4], [[1, 2, 3, 4], [1, 2, 3, 4], [1, 2, 3, 4], [3, 2, 3, 4]]]"},
    {"break_closes_the_gap",
     "a = [1, 2, 3, 4, 5, 6]; r = a.reject! { |x| break :b if x == 4; x % 2 == 0 }; b = [1, 2, 3, 4, 5, 6]; s = b.keep_if { |x| break :k if x == 5; x % 2 == 1 }; c = [1, 2, 3]; t = c.delete_if { |x| break if x == 3; true }; d = [1, 2]; u = d.select! { break :first }; [r, a, s, b, t, c, u, d]",
     "[:b, [1, 3, 4, 5, 6], :k, [1, 3, 5, 6], nil, [3], :first, [1, 2]]"},
    {"raise_closes_the_gap",
     "a = [1, 2, 3, 4, 5, 6]; e = begin; a.select! { |x| raise ArgumentError, \"at #{x}\" if x == 5; x % 2 == 1 }; rescue ArgumentError => e; e; end; b = [1, 2, 3, 4]; f = begin; b.delete_if { |x| raise IndexError if x == 3; x == 2 }; rescue IndexError => f; f.class; end; [e.class, e.message, a, f, b]",
     "[ArgumentError, \"at 5\", [1, 3, 5, 6], IndexError, [1, 3, 4]]"},
    {"return_from_the_enclosing_method_closes_the_gap",
     "def m(a); a.delete_if { |x| return :returned if x == 3; x == 1 }; :fell_through; end; def n(a); a.select! { |x| [0].each { return x if x == 4 }; x != 2 }; end; a = [1, 2, 3, 4]; b = [1, 2, 3, 4, 5]; [m(a), a, n(b), b]",
     "[:returned, [2, 3, 4], 4, [1, 3, 4, 5]]"},
    {"ensure_clauses_see_the_receiver_in_order",
     "def m(a, log); a.reject! { |x| begin; return :r if x == 3; ensure; log << a.dup; end; x == 1 }; ensure; log << a.dup; end; log = []; a = [1, 2, 3, 4]; [m(a, log), log, a]",
     "[:r, [[1, 2, 3, 4], [1, 2, 3, 4], [2, 2, 3, 4], [2, 3, 4]], [2, 3, 4]]"},
    {"break_through_a_method_between",
     "def m(a); a.reject! { |x| yield x }; :fell_through; end; a = [1, 2, 3, 4]; r = m(a) { |x| break :out if x == 3; x == 1 }; [r, a]",
     "[:out, [2, 3, 4]]"},
    {"break_and_raise_through_send_and_method_call",
     "a = [1, 2, 3, 4]; r = a.method(:reject!).call { |x| break :b if x == 3; x == 1 }; b = [1, 2, 3, 4]; s = b.send(:keep_if) { |x| break :k if x == 4; x == 1 }; c = [1, 2, 3]; t = begin; c.method(:delete_if).call { |x| raise IndexError if x == 3; x == 2 }; rescue IndexError; :raised; end; [r, a, s, b, t, c]",
     "[:b, [2, 3, 4], :k, [1, 4], :raised, [1, 3]]"},
    {"exceptions_rescued_inside_the_block",
     "a = [1, 2, 3, 4]; r = a.reject! { |x| begin; raise IndexError if x == 2; x == 1; rescue IndexError; true; end }; [r, a]",
     "[[3, 4], [3, 4]]"},
    {"next_and_redo",
     "redone = false; log = []; a = [1, 2, 3, 4]; r = a.reject! { |x| next true if x == 2; log << x; if x == 3 && !redone; redone = true; redo; end; false }; b = [1, 2, 3]; s = b.select! { |x| next x != 1 }; [r, a, log, s, b]",
     "[[1, 3, 4], [1, 3, 4], [1, 3, 3, 4], [2, 3], [2, 3]]"},
    {"receiver_cleared_during_the_pass",
     "a = [1, 2, 3, 4]; r = a.reject! { |x| a.clear if x == 2; true }; b = [1, 2, 3, 4]; s = b.reject! { |x| b.clear if x == 3; false }; c = [1, 2, 3, 4]; t = c.select! { |x| c.clear if x == 3; x != 2 }; [r, a, s, b, t, c]",
     "[[], [], nil, [], [nil, 3], [nil, 3]]"},
    {"receiver_shifted_pushed_and_popped_during_the_pass",
     "a = [1, 2, 3, 4, 5]; r = a.reject! { |x| a.shift if x == 1; x == 3 }; b = [1, 2, 3]; s = b.reject! { |x| b << x + 10 if x < 3; x % 2 == 0 }; c = [1, 2, 3, 4]; t = c.reject! { |x| c.pop; false }; d = [1, 2, 3, 4, 5, 6]; u = d.delete_if { |x| d.pop if x == 2; x == 2 }; [r, a, s, b, t, c, u, d]",
     "[[2, 4, 5], [2, 4, 5], [1, 3, 11], [1, 3, 11], nil, [1, 2], [1, 3, 4, 5], [1, 3, 4, 5]]"},
    {"long_receiver_shifted_during_the_pass",
     "a = (1..40).to_a; r = a.reject! { |x| a.shift if x % 10 == 0; x % 3 == 0 }; [r.size, a.first(5), a.last(3), a.size]",
     "[25, [7, 8, 7, 10, 13], [38, 28, 40], 25]"},
    {"gc_during_the_pass",
     "a = (1..40).map { |i| \"s\" + i.to_s }; r = a.delete_if { |s| GC.start; 50.times { \"x\" * 20 }; s.end_with?(\"0\") }; b = (1..3000).map { |i| [i] }; b.keep_if { |x| GC.start if x[0] % 500 == 0; x[0] % 3 == 0 }; [r.size, r.first, r.last, b.size, b.last]",
     "[36, \"s1\", \"s39\", 1000, [3000]]"},
    {"elements_kept_once_the_block_emptied_the_receiver",
     "a = (1..6).map { |i| \"e#{i}\" }; r = a.select! { |x| a.clear if x == \"e3\"; x = nil; GC.start; true }; [r, a]",
     "[nil, []]"},
    {"frozen_receiver_raises_before_the_block",
     "calls = 0; f = [1, 2].freeze; e = [].freeze; [:reject!, :delete_if, :select!, :filter!, :keep_if].map { |m| [(begin; f.send(m) { calls += 1 }; rescue FrozenError => x; x.class; end), (begin; e.send(m) { calls += 1 }; rescue FrozenError => x; x.class; end), f.send(m).class] } + [calls, f]",
     "[[FrozenError, FrozenError, Enumerator], [FrozenError, FrozenError, Enumerator], [FrozenError, FrozenError, Enumerator], [FrozenError, FrozenError, Enumerator], [FrozenError, FrozenError, Enumerator], 0, [1, 2]]"},
    {"frozen_during_the_pass",
     "a = [1, 2, 3, 4, 5, 6]; r = begin; a.reject! { |x| a.freeze if x == 4; x % 2 == 0 }; rescue FrozenError => e; e.class; end; b = [1, 2, 3]; s = begin; b.reject! { |x| b.freeze if x == 3; x >= 2 }; rescue FrozenError => e; e.class; end; c = [1, 2, 3, 4]; t = begin; c.delete_if { |x| c.freeze if x == 3; break :b if x == 3; x == 1 }; rescue FrozenError => e; e.class; end; d = [1, 2, 3]; u = begin; d.keep_if { |x| d.freeze if x == 3; x == 3 }; rescue FrozenError => e; e.class; end; [r, a, s, b, t, c, u, d]",
     "[FrozenError, [1, 3, 3, 4, 5, 6], FrozenError, [1, 2, 3], FrozenError, [2, 2, 3, 4], FrozenError, [1, 2, 3]]"},
    {"fiber_yield_inside_the_block",
     "a = [1, 2, 3, 4]; f = Fiber.new { a.reject! { |x| Fiber.yield(x) } }; r = [f.resume, f.resume(false), f.resume(true), a.dup, f.resume(true), f.resume(false), a, f.alive?]; b = [1, 2, 3]; g = Fiber.new { b.keep_if { |x| Fiber.yield(x); break :out if x == 3; x == 3 } }; r + [g.resume, g.resume, g.resume, g.resume, b]",
     "[1, 2, 3, [1, 2, 3, 4], 4, [1, 4], [1, 4], false, 1, 2, 3, :out, [3]]"},
    {"fiber_abandoned_mid_pass_leaves_the_stale_slots",
     "a = [1, 2, 3, 4]; f = Fiber.new { a.reject! { |x| Fiber.yield; x % 2 == 0 } }; 4.times { f.resume }; [a, f.alive?]",
     "[[1, 3, 3, 4], true]"},
    {"fiber_yield_from_the_root_fiber_raises",
     "a = [1, 2, 3]; r = begin; a.delete_if { |x| Fiber.yield if x == 2; x == 1 }; rescue FiberError => e; e.class; end; [r, a]",
     "[FiberError, [2, 3]]"},
    {"lambdas_symbols_and_destructuring",
     "def m(a); a.reject!(&->(x) { return x == 2 }); [:fell_through, a]; end; [[1, nil, 2].reject!(&:nil?), [[1, 2], [3, 4], [5]].select! { |a, b| b == 4 }, m([1, 2, 3]), (begin; [[1, 2]].keep_if(&->(a, b) { true }); rescue ArgumentError => e; e.class; end), [1, 2, 3].delete_if(&2.method(:==))]",
     "[[1, 2], [[3, 4]], [:fell_through, [1, 3]], ArgumentError, [1, 3]]"},
    {"break_from_an_orphan_proc",
     "def mk; proc { |x| break x }; end; a = [1, 2]; r = begin; a.reject!(&mk); rescue LocalJumpError => e; e.class; end; [r, a]",
     "[LocalJumpError, [1, 2]]"},
    {"nested_passes",
     "a = [1, 2, 3, 4]; b = [1, 2, 3, 4]; r = a.reject! { |x| b.select! { |y| y != x || x > 2 }; x == 2 }; [r, a, b]",
     "[[1, 3, 4], [1, 3, 4], [3, 4]]"},
    {"subclass_keeps_its_class",
     "class List < Array; end; l = List[1, 2, 3]; [l.reject! { |x| x == 2 }.class, l, l.keep_if { |x| x == 1 }.class, l]",
     "[List, [1], List, [1]]"},
    {"no_method_of_the_receiver_is_called",
     "class Loud < Array; end; l = Loud[1, 2, 3, 4]; class Loud; %i[each length size [] []= at delete_at slice! fetch << push concat to_enum enum_for dup replace].each { |m| define_method(m) { |*a| raise \"called #{m}\" } }; end; [l.reject! { |x| x == 2 }.equal?(l), l.delete_if { |x| x == 3 }.equal?(l), l.select! { |x| x == 1 }.equal?(l), l.keep_if { true }.equal?(l), l.filter! { true }, l.reject!.class, [] + l]",
     "[true, true, true, true, nil, Enumerator, [1]]"},
    {"methods_are_arrays_own",
     "[[].method(:reject!).owner, [].method(:delete_if).owner, [].method(:select!).owner, [].method(:filter!).owner, [].method(:keep_if).owner, Array.instance_variables, %i[reject! delete_if select! filter! keep_if].map { |m| Array.instance_methods(false).include?(m) }]",
     "[Array, Array, Array, Array, Array, [], [true, true, true, true, true]]"},
    {"the_element_kept_is_the_one_given_to_the_block",
     "a = [1, 2, 3, 4]; r = a.reject! { |x| a[2] = :changed if x == 3; x == 1 }; b = [1, 2, 3]; s = b.keep_if { |x| b[1] = :changed if x == 2; x != 1 }; [r, a, s, b]",
     "[[2, 3, 4], [2, 3, 4], [2, 3], [2, 3]]"},
    {"a_slice_taken_during_the_pass_keeps_what_it_saw",
     "a = (1..20).to_a; s = nil; r = a.reject! { |x| s = a[0, 15] if x == 7; x % 3 == 0 }; [r, a, s]",
     "[[1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20], [1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20], [1, 2, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]]"},
    {"the_receivers_own_pass_inside_the_block",
     "a = [1, 2, 3, 4, 5, 6]; r = a.reject! { |x| a.reject! { |y| y == 5 } if x == 2; x % 2 == 1 }; b = [1, 2, 3, 4, 5, 6]; s = b.select! { |x| break if x == 4; b.select! { |y| y != 6 } if x == 2; x % 2 == 1 }; [r, a, s, b]",
     "[[2, 4, 6], [2, 4, 6], nil, [1, 3, 4, 5]]"},
    {"argument_is_refused",
     "[:reject!, :delete_if, :select!, :filter!, :keep_if].map { |m| begin; [1].send(m, 1) { true }; rescue ArgumentError => e; e.class; end }",
     "[ArgumentError, ArgumentError, ArgumentError, ArgumentError, ArgumentError]"},
    {"long_pass",
     "a = (1..5000).to_a; a.reject! { |x| x % 3 == 0 }; b = (1..5000).to_a; b.select! { |x| x % 7 == 1 }; [a.size, a.sum, b.size, b.sum]",
     "[3334, 8336667, 715, 1787500]"},
};

// The rows pin a pass that moves kept elements down and cuts the length when it ends. With [1, 2,
// 3, 4, 5, 6].reject! of even numbers, 1 stays, 2 is dropped and 3 goes to slot 1, so the block
// given 4 finds [1, 3, 3, 4, 5, 6]. A break there moves 4, 5 and 6 down behind the two kept
// elements: [1, 3, 4, 5, 6]. If the block freezes the receiver at 4, the gap can't be closed, and
// the row expects FrozenError with the stale slot left in place.
SIEVE_SNIPPET_TABLE_BEFORE_AND_AFTER_FIBERS_UNLESS(ArrayFiltersInPlace, cases, on_a_system_library);

// A block in C ("$c_block = proc { |x| raise ArgumentError if x == 3; x % 2 == 0 }" in CRuby): no VM unwinds through its
// loop, which mrb_block_loop_finishing holds with a catch of its own.
mrb_value even_or_raise_at_three(mrb_state* mrb, mrb_value) {
    // mrb_get_arg1 takes exactly one argument and raises ArgumentError for any other count, so the
    // methods have to call the block with the element alone.
    const mrb_value x = mrb_get_arg1(mrb);
    // The type is tested first because mrb_integer may be read only from an integer value.
    // mrb_raise doesn't return: for 3 the block gives no verdict, so 3 counts neither as kept nor
    // as dropped and has to stay in the receiver with the elements after it.
    if (mrb_integer_p(x) && mrb_integer(x) == 3) mrb_raise(mrb, mrb_class_get(mrb, "ArgumentError"), "at 3");
    // Anything but an even integer gives false. The same verdict means opposite things to the two
    // families: for [1, 2, 3, 4], delete_if drops 2 and ends as [1, 3, 4] after the raise at 3,
    // while keep_if drops 1 and ends as [2, 3, 4].
    return mrb_bool_value(mrb_integer_p(x) && mrb_integer(x) % 2 == 0);
}

// Puts the block in C into a state the caller has opened, and returns the raw pointer to that same
// state. The pointer is borrowed: the state_ptr passed in has to outlive every use of it. Null
// comes back when the state could not be opened, and both callers test for that before they go on.
mrb_state* state_with_c_block(const state_ptr& state) {
    mrb_state* mrb = state.get();
    // mrb_open gives null on failure, and the next line would already use the state to intern the
    // name.
    if (mrb == nullptr) return nullptr;
    // The global does two jobs. It gives Ruby snippets a name to pass with &$c_block, and it keeps
    // the new proc reachable for the collector, which does not look into C++ variables. A proc
    // made from a C function has no Ruby bytecode, so calling it runs the function directly.
    mrb_gv_set(mrb, mrb_intern_lit(mrb, "$c_block"), mrb_obj_value(mrb_proc_new_cfunc(mrb, even_or_raise_at_three)));
    return mrb;
}

// Ruby code passing the block in C ($c_block) to the methods.
const snippet_case c_block_cases[] = {
    {"reject_bang_c_block",
     "a = [1, 2, 4, 5, 6]; r = a.reject!(&$c_block); [r, a]",
     "[[1, 5], [1, 5]]"},
    {"delete_if_c_block_raising",
     "a = [1, 2, 3, 4]; r = begin; a.delete_if(&$c_block); rescue ArgumentError; :raised; end; [r, a]",
     "[:raised, [1, 3, 4]]"},
    {"keep_if_c_block_raising",
     "a = [1, 2, 3, 4]; r = begin; a.keep_if(&$c_block); rescue ArgumentError; :raised; end; [r, a]",
     "[:raised, [2, 3, 4]]"},
    {"select_bang_c_block_raising_inside_a_fiber",
     "a = [1, 2, 3, 4]; f = Fiber.new { begin; a.select!(&$c_block); rescue ArgumentError; :raised; end }; [f.resume, a]",
     "[:raised, [2, 3, 4]]"},
};

// Holds nothing of its own: each row opens its state inside the test body, so a receiver or global
// left by one row can't reach the next.
class ArrayFiltersInPlaceCBlock : public testing::TestWithParam<snippet_case> {};

// Runs one row from Ruby code: the snippet calls the method under a VM, but the block it hands
// over is the C function. This is the mixed case between the table above, where the blocks are
// Ruby's, and the calls from C further down.
TEST_P(ArrayFiltersInPlaceCBlock, GivesRubysResult) {
    // GTEST_SKIP returns from the test body, so it comes before a state is opened.
    if (on_a_system_library != nullptr) GTEST_SKIP() << on_a_system_library;
    const state_ptr state{mrb_open()};
    mrb_state* mrb = state_with_c_block(state);
    // ASSERT and not EXPECT, because the lines below use the pointer and must not run when it is
    // null.
    ASSERT_NE(mrb, nullptr);
    // The snippet's last expression is its value. The raising rows rescue ArgumentError themselves
    // and give :raised, so the receiver can be shown in the same array after the block has been
    // left.
    const mrb_value result = mrb_load_string(mrb, GetParam().ruby);
    // The comparison is of text, so a row fails on a wrong class or nesting as well as on a wrong
    // element.
    EXPECT_EQ(described(mrb, result), GetParam().cruby);
}

// In the plain row 2, 4 and 6 are dropped from [1, 2, 4, 5, 6], leaving [1, 5]; it has no 3, so
// the pass reaches its end. The other rows contain 3 and check that the gap is closed before
// Ruby's rescue reads the receiver. In the fiber row the exception is rescued within the fiber, so
// resume gives :raised. The names become parts of test names, which googletest wants unique within
// a suite and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Semantics, ArrayFiltersInPlaceCBlock, testing::ValuesIn(c_block_cases), row_name());

// The methods called from C (mrb_funcall_with_block, no VM under them) on
// $a, with CRuby's `[$a.method(&block), $a]`, or the exception raised and
// $a after it.
struct from_c_case {
    // Names the test and is what PrintTo writes when a row fails.
    const char* name;
    // Ruby source put after "$a = ", so it has to be an expression that can stand on the right of
    // an assignment.
    const char* receiver;
    // Interned as it stands, so the exclamation mark belongs to it: "reject!" and not "reject".
    const char* method;
    // When given, it is Ruby source whose value is a proc or a lambda, evaluated at top level
    // before the method is called.
    const char* block;  // nullptr: the block in C above
    // Takes one of two forms: the inspected pair of result and receiver, or, when the call raised,
    // "raised", the class, "; receiver " and the receiver's text.
    const char* cruby;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// from_c_case. Without it a failing row would be printed as the raw bytes of its pointers.
void PrintTo(const from_c_case& c, std::ostream* os) {
    *os << c.name;
}

// Builds the receiver and the block in a new state, calls the method through the C API and gives
// the outcome as one string. Setup failures come back as strings too, which match no expected
// text, so the row fails and shows the cause.
std::string called_from_c(const from_c_case& c) {
    const state_ptr state{mrb_open()};
    mrb_state* mrb = state_with_c_block(state);
    if (mrb == nullptr) return "no state";
    // The assignment's value is the array itself, so the C++ variable and $a name one object, and
    // the global keeps it reachable while the block and the call allocate. The joined string is a
    // temporary that lives to the end of this statement, long enough for the load.
    const mrb_value receiver = mrb_load_string(mrb, (std::string("$a = ") + c.receiver).c_str());
    const mrb_value block = c.block ? mrb_load_string(mrb, c.block) : mrb_gv_get(mrb, mrb_intern_lit(mrb, "$c_block"));
    // A proc made from Ruby source is held by no Ruby variable, so it is registered as a root for
    // the collector. There is no matching unregister: the state is used for this one call and then
    // dropped.
    mrb_gc_register(mrb, block);
    // Tested before the call, so that an exception from a mistyped receiver or block is not taken
    // for one raised by the method.
    if (mrb->exc != nullptr) return "the fixture raised";
    // No Ruby code is running above this call, so an exception is not thrown on through this
    // function: it is left in mrb->exc, which the next line reads.
    const mrb_value result = mrb_funcall_with_block(mrb, receiver, mrb_intern_cstr(mrb, c.method), 0, nullptr, block);
    if (mrb->exc != nullptr) {
        // Made in a statement of its own because C++ does not fix which operand of + is evaluated
        // first. The pending exception has to be described before the receiver is, or the two
        // descriptions could get mixed up.
        const std::string raised = described(mrb, result);
        return raised + "; receiver " + described(mrb, receiver);
    }
    // A two-element array reproduces the pair a Ruby row would write. An unchanged reject! shows
    // as [nil, [1, 3]], and a changed one shows the receiver twice.
    return described(mrb, mrb_assoc_new(mrb, result, receiver));
}

// A suite apart from the C-block one, since its rows have another type and name a method and block
// instead of a snippet.
class ArrayFiltersInPlaceFromC : public testing::TestWithParam<from_c_case> {};

// No ASSERT is needed here: called_from_c turns each failure of its own into text, and the
// comparison reports it.
TEST_P(ArrayFiltersInPlaceFromC, GivesRubysResult) {
    if (on_a_system_library != nullptr) GTEST_SKIP() << on_a_system_library;
    EXPECT_EQ(called_from_c(GetParam()), GetParam().cruby);
}

// The breaking row shows what differs from a block written at the call. Its proc comes from source
// that has finished, so break has nowhere to go and raises LocalJumpError; by then 1 is dropped
// and 2 kept, and 3 and 4 move down: [2, 3, 4]. In the lambda row, return inside the inner each
// leaves the whole lambda with x > 2. Were it to leave just the inner block, the truthy :no would
// keep four elements instead of [3, 4].
const from_c_case from_c_cases[] = {
    {"reject_bang_c_block", "[1, 2, 4, 5, 6]", "reject!", nullptr,
     "[[1, 5], [1, 5]]"},
    {"reject_bang_c_block_raising", "[1, 2, 3, 4]", "reject!", nullptr,
     "raised ArgumentError; receiver [1, 3, 4]"},
    {"delete_if_c_block_raising", "[1, 2, 3, 4, 5]", "delete_if", nullptr,
     "raised ArgumentError; receiver [1, 3, 4, 5]"},
    {"select_bang_c_block_raising", "[1, 2, 3, 4]", "select!", nullptr,
     "raised ArgumentError; receiver [2, 3, 4]"},
    {"keep_if_c_block", "[2, 4, 5]", "keep_if", nullptr,
     "[[2, 4], [2, 4]]"},
    {"reject_bang_ruby_block", "[1, 2, 3, 4]", "reject!", "proc { |x| x % 2 == 0 }",
     "[[1, 3], [1, 3]]"},
    {"reject_bang_ruby_block_unchanged", "[1, 3]", "reject!", "proc { |x| x % 2 == 0 }",
     "[nil, [1, 3]]"},
    {"delete_if_ruby_block_raising", "[1, 2, 3, 4]", "delete_if", "proc { |x| raise IndexError if x == 3; x == 2 }",
     "raised IndexError; receiver [1, 3, 4]"},
    {"keep_if_ruby_block_breaking", "[1, 2, 3, 4]", "keep_if", "proc { |x| break :b if x == 3; x == 2 }",
     "raised LocalJumpError; receiver [2, 3, 4]"},
    {"select_bang_lambda_returning_from_an_inner_block", "[1, 2, 3, 4]", "select!", "->(x) { [0].each { return x > 2 }; :no }",
     "[[3, 4], [3, 4]]"},
    {"reject_bang_fiber_yield_from_the_root_fiber", "[1, 2]", "reject!", "proc { |x| Fiber.yield if x == 2; true }",
     "raised FiberError; receiver [2]"},
};

// The prefix Semantics is used twice in this file; the suite names keep the resulting test names
// apart.
INSTANTIATE_TEST_SUITE_P(Semantics, ArrayFiltersInPlaceFromC, testing::ValuesIn(from_c_cases), row_name());

}  // namespace
}  // namespace sieve::test
