// Array's iteration methods as Ruby code sees them (each, each_index,
// map/collect, count, any?, all?, none?, and Enumerable#find/detect over an
// Array), on whichever interpreter the suite is built with: every row is a
// snippet, evaluated in a state of its own, and the text its value inspects
// to. The texts are CRuby 3.1's; where a system library gives otherwise (an
// mruby release's fault, or mruby's own Ruby methods), the row names which
// and the difference.
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/proc.h>

#include "state.hpp"
#include "support/row_name.hpp"
#include "support/ruby_snippet.hpp"
#include "support/snippet_table.hpp"

namespace sieve::test {
namespace {

// Every row runs twice: in a fresh state, and after the state has made
// fibers in the ways that innocent code does; the methods must not tell.
struct fibers {
    // Becomes the second half of the test's name through iteration_row_name, and the text PrintTo
    // shows for this parameter. gtest accepts only letters, digits and underscores in a test name,
    // so an entry must keep to those, and two entries of fiber_states must not share a name.
    const char* name;
    // Ruby source handed to expect_result along with the row. The empty string asks for no
    // preparation, so the snippet then meets a state in which nothing of the suite's own has run
    // before it.
    const char* prelude;
};

// Multiplies the whole table: Combine pairs every row of cases with every entry here, so a third
// entry would add one more run of each snippet. Because both entries are held against the same
// expected text, a method that behaves differently once fibers exist fails under AfterFibers while
// its BeforeAnyFiber twin still passes, which tells at once where the fault lies.
const fibers fiber_states[] = {
    {"BeforeAnyFiber", ""},
    {"AfterFibers", fibers_made},
};

// gtest finds this by argument-dependent lookup when it prints a parameter, so it has to stay in
// the namespace of fibers. Without it gtest would fall back to dumping the struct's bytes, here
// two pointers, whose values say nothing about the failing row and may change from run to run.
// Inside iteration_row the tuple printer calls it for the second element.
void PrintTo(const fibers& f, std::ostream* os) {
    *os << f.name;
}

using iteration_row = std::tuple<snippet_case, fibers>;

// The fixture holds nothing of its own and only ties the suite to its parameter type. The order
// inside iteration_row matters in three places that must change together: the structured binding
// in the test body, the std::get indices in iteration_row_name, and the order of the ranges given
// to Combine.
class ArrayIteration : public testing::TestWithParam<iteration_row> {};

// One body serves the whole table, so a new behaviour is covered by adding a row to cases and no
// C++. A single row can be picked with gtest's filter by its full name, for example
// Semantics/ArrayIteration.GivesRubysResult/map_redo_AfterFibers.
TEST_P(ArrayIteration, GivesRubysResult) {
    // Binds by reference into the parameter that gtest owns and keeps for the length of the test,
    // so neither the row nor its list of differences is copied.
    const auto& [c, state] = GetParam();
    // The row goes in whole, not just its snippet and CRuby text, because a row may carry
    // differences for particular libraries, and those have to be at hand where the expected text
    // is settled.
    expect_result(c, state.prelude);
}

// For each method: its value, the receiver grown, shrunk, shifted or
// replaced by the block, break/next/redo/return/raise/ensure through the
// block, lambdas, Method objects and &:sym, no block, fibers (a block that
// yields, the method called through send, super and Enumerator#next), and
// the paths that go on in mruby's Ruby methods (an argument, no block, a
// receiver with an each of its own).
const snippet_case cases[] = {
    {"each_gives_the_receiver",
     "a = [1, 2, 3]; seen = []; r = a.each { |x| seen << x }; [r.equal?(a), seen]",
     "[true, [1, 2, 3]]"},
    {"each_of_an_empty_array_never_calls_the_block",
     "calls = 0; [[].each { calls += 1 }, calls]",
     "[[], 0]"},
    {"each_elements_added_during_the_pass",
     "a = [1, 2, 3]; seen = []; a.each { |x| seen << x; a << x + 10 if x < 3 }; [seen, a]",
     "[[1, 2, 3, 11, 12], [1, 2, 3, 11, 12]]"},
    {"each_elements_removed_during_the_pass",
     "a = [1, 2, 3, 4, 5]; seen = []; a.each { |x| seen << x; a.pop }; [seen, a]",
     "[[1, 2, 3], [1, 2]]"},
    {"each_shift_during_the_pass_moves_the_rest",
     "a = [1, 2, 3, 4, 5]; seen = []; a.each { |x| seen << x; a.shift }; [seen, a]",
     "[[1, 3, 5], [4, 5]]"},
    {"each_receiver_replaced_during_the_pass",
     "a = [1, 2, 3]; seen = []; a.each { |x| seen << x; a.replace([7, 8, 9, 10]) if x == 1 }; seen",
     "[1, 8, 9, 10]"},
    {"each_receiver_cleared_during_the_pass",
     "a = [1, 2, 3]; seen = []; a.each { |x| seen << x; a.clear }; [seen, a]",
     "[[1], []]"},
    {"each_element_assigned_ahead_during_the_pass",
     "a = [1, 2, 3]; seen = []; a.each { |x| seen << x; a[2] = :new if x == 1; a[5] = :far if x == 2 }; [seen, a]",
     "[[1, 2, :new, nil, nil, :far], [1, 2, :new, nil, nil, :far]]"},
    {"each_break_ends_the_call_with_its_value",
     "seen = []; r = [1, 2, 3].each { |x| seen << x; break x * 10 if x == 2 }; [r, seen]",
     "[20, [1, 2]]"},
    {"each_next_goes_on",
     "seen = []; [1, 2, 3].each { |x| next if x == 2; seen << x }; seen",
     "[1, 3]"},
    {"each_redo_calls_again_with_the_same_element",
     "n = 0; seen = []; [1, 2].each { |x| n += 1; seen << [x, n]; redo if n == 1 }; seen",
     "[[1, 1], [1, 2], [2, 3]]"},
    {"each_return_leaves_the_enclosing_method",
     "def m(log); [1, 2, 3].each { |x| log << x; return [:returned, x] if x == 2 }; :fell_through; end; log = []; [m(log), log]",
     "[[:returned, 2], [1, 2]]"},
    {"each_raise_runs_ensure_and_propagates",
     "log = []; e = begin; [1, 2, 3].each { |x| begin; raise ArgumentError, \"at #{x}\" if x == 2; ensure; log << x; end }; rescue ArgumentError => e; e; end; [e.message, log]",
     "[\"at 2\", [1, 2]]"},
    {"each_return_runs_ensure_clauses_in_order",
     "def m(log); [1, 2].each { |x| begin; return :returned if x == 2; ensure; log << x; end }; ensure; log << :method; end; log = []; [m(log), log]",
     "[:returned, [1, 2, :method]]",
     {{applies::mruby_3_1, "[:returned, [1, 2]]",
       "mruby 3.1 skips the enclosing method's ensure clause when a block returns from it"}}},
    {"each_break_from_an_orphan_proc",
     "def mk; proc { |x| break x }; end; begin; [1].each(&mk); rescue LocalJumpError => e; e.class; end",
     "LocalJumpError"},
    {"each_lambda_as_the_block",
     "seen = []; r = [1, 2].each(&->(x) { seen << x }); [r, seen]",
     "[[1, 2], [1, 2]]"},
    {"each_return_inside_a_lambda_is_its_value",
     "def m; seen = []; r = [1, 2, 3].each(&->(x) { seen << x; return :early }); [:fell_through, r, seen]; end; m",
     "[:fell_through, [1, 2, 3], [1, 2, 3]]"},
    {"each_lambda_returning_from_an_inner_block",
     "seen = []; [1, 2, 3].each(&->(x) { [0].each { return seen << x }; seen << :no }); seen",
     "[1, 2, 3]"},
    {"each_lambda_of_two_parameters",
     "begin; [[1, 2]].each(&->(a, b) { }); rescue ArgumentError => e; e.class; end",
     "ArgumentError"},
    {"each_method_as_the_block",
     "seen = []; [1, 2].each(&seen.method(:push)); seen",
     "[1, 2]"},
    {"each_symbol_to_proc",
     "seen = []; [[1], [2]].each(&:pop); :done",
     ":done"},
    {"each_proc_of_two_parameters_destructures",
     "seen = []; [[1, 2], [3, 4], 5].each { |a, b| seen << [a, b] }; seen",
     "[[1, 2], [3, 4], [5, nil]]"},
    {"each_splat_parameter_gets_the_element_whole",
     "seen = []; [[1, 2], 3].each { |*a| seen << a }; seen",
     "[[[1, 2]], [3]]"},
    {"each_closures_keep_their_own_locals",
     "procs = []; [1, 2, 3].each { |x| y = x * 10; procs << -> { [x, y] } }; procs.map(&:call)",
     "[[1, 10], [2, 20], [3, 30]]"},
    {"each_locals_start_empty_on_every_call",
     "seen = []; [1, 2].each { |x| y = 5 if x == 1; seen << y }; seen",
     "[5, nil]"},
    {"each_without_a_block_gives_an_enumerator",
     "e = [1, 2, 3].each; [e.class, e.size, e.next, e.next, e.to_a, e.inspect]",
     "[Enumerator, 3, 1, 2, [1, 2, 3], \"#<Enumerator: [1, 2, 3]:each>\"]",
     {{applies::mruby_3_1, "raised NoMethodError",
       "mruby 3.1's Enumerator has no size"}}},
    {"each_enumerator_next_after_the_array_changes",
     "a = [1, 2]; e = a.each; x = e.next; a << 3; [x, e.next, e.next, (begin; e.next; rescue StopIteration; :stop; end)]",
     "[1, 2, 3, :stop]"},
    {"each_enumerator_with_index",
     "[5, 6, 7].each.with_index(1).to_a",
     "[[5, 1], [6, 2], [7, 3]]"},
    {"each_fiber_yield_inside_the_block",
     "f = Fiber.new { [1, 2, 3].each { |x| Fiber.yield x } }; [f.resume, f.resume, f.resume, f.resume, f.alive?]",
     "[1, 2, 3, [1, 2, 3], false]"},
    {"each_fiber_yield_from_the_root_fiber_raises",
     "begin; [1].each { Fiber.yield }; rescue FiberError => e; e.class; end",
     "FiberError"},
    {"each_through_send_in_a_fiber",
     "f = Fiber.new { [1, 2].send(:each) { |x| Fiber.yield x } }; [f.resume, f.resume, f.resume]",
     "[1, 2, [1, 2]]"},
    {"each_through_its_method_object",
     "seen = []; r = [1, 2].method(:each).call { |x| seen << x }; [r, seen]",
     "[[1, 2], [1, 2]]"},
    {"each_subclass_super_in_a_fiber",
     "class YieldingList < Array; def each; super { |x| Fiber.yield x }; end; end; f = Fiber.new { YieldingList[1, 2].each }; [f.resume, f.resume, f.resume]",
     "[1, 2, [1, 2]]"},
    {"each_frozen_receiver",
     "a = [1, 2].freeze; seen = []; r = a.each { |x| seen << x }; [r.frozen?, seen]",
     "[true, [1, 2]]"},
    {"each_no_method_of_the_receiver_is_called",
     "class Loud < Array; %i[length size [] at fetch first to_enum enum_for].each { |m| define_method(m) { |*a| raise \"called #{m}\" } }; end; seen = []; l = Loud.new([1, 2, 3]); l.each { |x| seen << x }; [seen, l.each.class]",
     "[[1, 2, 3], Enumerator]",
     {{applies::system_array_iteration, "raised RuntimeError",
       "a system library's Array#each, in Ruby, calls length and []"}}},
    {"each_argument_is_refused",
     "begin; [1].each(1) { }; rescue ArgumentError => e; e.class; end",
     "ArgumentError"},
    {"each_gc_during_the_pass_keeps_removed_elements",
     "a = (1..40).map { |i| \"s\" + i.to_s }; seen = []; a.each { |s| a.shift; GC.start; 50.times { \"x\" * 20 }; seen << s }; [seen.size, seen.first, seen.last, a.size]",
     "[20, \"s1\", \"s39\", 20]"},
    {"each_nested_with_break_of_the_inner",
     "seen = []; [1, 2].each { |x| [3, 4].each { |y| break if y == 4; seen << [x, y] } }; seen",
     "[[1, 3], [2, 3]]"},
    {"each_enumerable_methods_go_through_it",
     "[[3, 1, 2].sort_by { |x| -x }, [1, 2, 3].each_slice(2).to_a, [1, 2, 3].each_with_index.to_a, [1, 2, 3].inject { |s, x| s + x }, [1, 2].zip([3, 4]), [1, 2, 3].min_by { |x| (x - 2).abs }]",
     "[[3, 2, 1], [[1, 2], [3]], [[1, 0], [2, 1], [3, 2]], 6, [[1, 3], [2, 4]], 2]"},
    {"each_redefined_in_a_subclass_serves_enumerable",
     "class Twice < Array; def each; super { |x| yield x; yield x }; end; end; t = Twice[1, 2]; [t.each_with_index.to_a, t.inject(:+), t.find { |x| x == 2 }]",
     "[[[1, 0], [1, 1], [2, 2], [2, 3]], 6, 2]"},
    {"each_index_gives_the_indices_and_the_receiver",
     "a = [:a, :b, :c]; seen = []; r = a.each_index { |i| seen << i }; [r.equal?(a), seen]",
     "[true, [0, 1, 2]]"},
    {"each_index_while_the_receiver_has_that_many",
     "a = [1, 2, 3, 4]; seen = []; a.each_index { |i| seen << i; a.pop }; [seen, a]",
     "[[0, 1], [1, 2]]"},
    {"each_index_receiver_grown",
     "a = [1, 2]; seen = []; a.each_index { |i| seen << i; a << i if i < 2 }; seen",
     "[0, 1, 2, 3]"},
    {"each_index_without_a_block",
     "e = [5, 6].each_index; [e.class, e.size, e.to_a, e.inspect]",
     "[Enumerator, 2, [0, 1], \"#<Enumerator: [5, 6]:each_index>\"]",
     {{applies::mruby_3_1, "raised NoMethodError",
       "mruby 3.1's Enumerator has no size"}}},
    {"each_index_break_and_fiber",
     "f = Fiber.new { [5, 6].each_index { |i| Fiber.yield i } }; [[1, 2, 3].each_index { |i| break i * 10 if i == 1 }, f.resume, f.resume, f.resume]",
     "[10, 0, 1, [5, 6]]"},
    {"each_index_of_an_empty_array",
     "calls = 0; [[].each_index { calls += 1 }, calls]",
     "[[], 0]"},
    {"map_gives_a_new_array_of_the_block_values",
     "a = [1, 2, 3]; r = a.map { |x| x * 2 }; [r, a, r.equal?(a)]",
     "[[2, 4, 6], [1, 2, 3], false]"},
    {"collect_as_map",
     "[1, 2, 3].collect { |x| x.to_s }",
     "[\"1\", \"2\", \"3\"]"},
    {"map_of_an_empty_array",
     "calls = 0; [[].map { calls += 1 }, calls]",
     "[[], 0]"},
    {"map_next_gives_the_value",
     "[1, 2, 3].map { |x| next :skipped if x == 2; x }",
     "[1, :skipped, 3]"},
    {"map_break_ends_the_call_with_its_value",
     "seen = []; r = [1, 2, 3].map { |x| seen << x; break :broke if x == 2; x }; [r, seen]",
     "[:broke, [1, 2]]"},
    {"map_elements_removed_during_the_pass",
     "a = [1, 2, 3, 4, 5]; r = a.map { |x| a.pop; x * 10 }; [r, a]",
     "[[10, 20, 30], [1, 2]]"},
    {"map_elements_added_during_the_pass",
     "a = [1, 2]; r = a.map { |x| a << x + 10 if x < 10; x }; [r, a]",
     "[[1, 2, 11, 12], [1, 2, 11, 12]]"},
    {"map_receiver_replaced_during_the_pass",
     "a = [1, 2, 3]; a.map { |x| a.replace([:p, :q, :r, :s]) if x == 1; x }",
     "[1, :q, :r, :s]"},
    {"map_subclass_gives_a_plain_array",
     "class List < Array; end; r = List[1, 2].map { |x| x }; [r, r.class]",
     "[[1, 2], Array]"},
    {"map_frozen_receiver",
     "a = [1, 2].freeze; r = a.map { |x| x + 1 }; [r, r.frozen?]",
     "[[2, 3], false]"},
    {"map_without_a_block",
     "e = [1, 2, 3].map; c = [1].collect; [e.class, e.size, e.inspect, c.inspect, e.with_index { |x, i| x * i }, e.each { |x| -x }]",
     "[Enumerator, 3, \"#<Enumerator: [1, 2, 3]:map>\", \"#<Enumerator: [1]:collect>\", [0, 2, 6], [-1, -2, -3]]",
     {{applies::mruby_3_1, "raised NoMethodError",
       "mruby 3.1's Enumerator has no size"},
      {applies::system_mruby_3_3, "[Enumerator, 3, \"#<Enumerator: [1, 2, 3]:collect>\", \"#<Enumerator: [1]:collect>\", [0, 2, 6], [-1, -2, -3]]",
       "a system 3.3's map is an alias of Enumerable#collect, whose Enumerator names collect"}}},
    {"map_lambda_method_and_symbol",
     "[[1, 2].map(&->(x) { x * 3 }), [1, 2].map(&10.method(:+)), [1, 2].map(&:to_s), begin; [[1, 2]].map(&->(a, b) { a }); rescue ArgumentError => e; e.class; end]",
     "[[3, 6], [11, 12], [\"1\", \"2\"], ArgumentError]"},
    {"map_return_inside_a_lambda_is_its_value",
     "def m; [1, 2, 3].map(&->(x) { [0].each { return x * 2 }; :no }); end; m",
     "[2, 4, 6]"},
    {"map_return_from_the_enclosing_method",
     "def m; [1, 2, 3].map { |x| return [:returned, x] if x == 2; x }; end; m",
     "[:returned, 2]"},
    {"map_raise_propagates",
     "seen = []; e = begin; [1, 2, 3].map { |x| seen << x; raise IndexError if x == 2; x }; rescue IndexError => e; e.class; end; [e, seen]",
     "[IndexError, [1, 2]]"},
    {"map_redo",
     "n = 0; [1, 2].map { |x| n += 1; redo if n == 1; [x, n] }",
     "[[1, 2], [2, 3]]"},
    {"map_fiber_yield_inside_the_block",
     "f = Fiber.new { [1, 2, 3].map { |x| Fiber.yield(x) } }; [f.resume, f.resume(:a), f.resume(:b), f.resume(:c)]",
     "[1, 2, 3, [:a, :b, :c]]"},
    {"map_enumerator_next",
     "e = [1, 2].map; [e.next, e.next, (begin; e.next; rescue StopIteration; :stop; end)]",
     "[1, 2, :stop]"},
    {"map_gc_during_a_long_pass",
     "r = (1..3000).map { |i| [i] }.map { |x| GC.start if x[0] % 500 == 0; [x[0] * 2] }; [r.size, r.first, r.last, r.inject(0) { |s, x| s + x[0] }]",
     "[3000, [2], [6000], 9003000]"},
    {"map_result_frozen_through_objectspace",
     "begin; [1, 2, 3].map { |x| ObjectSpace.each_object(Array) { |o| o.freeze if o == [1] && !o.frozen? } if x == 2; x }; rescue FrozenError => e; e.class; end",
     "FrozenError"},
    {"map_nested",
     "[1, 2].map { |x| [10, 20].map { |y| x + y } }",
     "[[11, 21], [12, 22]]"},
    {"count_with_a_block",
     "[1, 2, 3, 4, nil, false].count { |x| x }",
     "4"},
    {"count_with_a_block_counts_true_values",
     "[1, 2, 3, 4, 5].count { |x| x > 2 }",
     "3"},
    {"count_without_a_block",
     "[[1, 2, nil].count, [].count]",
     "[3, 0]"},
    {"count_with_an_argument",
     "[[1, 2, 1, 1.0].count(1), [[1], [1], 2].count([1]), [nil, nil].count(nil)]",
     "[3, 2, 2]"},
    {"count_with_an_argument_and_a_block",
     "[1, 2, 1].count(1) { |x| true }",
     "2",
     {{applies::system_array_iteration, "3",
       "a system library's Enumerable#count takes the block before the argument"}}},
    {"count_with_an_argument_by_its_eq",
     "o = Object.new; def o.==(x); true; end; [[1, 2, 3].count(o), [o, o].count(5)]",
     "[3, 2]"},
    {"count_of_an_empty_array_never_calls_the_block",
     "calls = 0; [[].count { calls += 1 }, calls]",
     "[0, 0]"},
    {"count_break_next_and_changes",
     "a = [1, 2, 3, 4]; [[1, 2, 3].count { |x| break :broke if x == 2; true }, [1, 2, 3].count { |x| next false if x == 1; true }, a.count { |x| a.pop; true }, a]",
     "[:broke, 2, 2, [1, 2]]"},
    {"count_fiber_yield_inside_the_block",
     "f = Fiber.new { [1, 2, 3].count { |x| Fiber.yield(x) } }; [f.resume, f.resume(true), f.resume(nil), f.resume(1)]",
     "[1, 2, 3, 2]"},
    {"count_arguments_refused",
     "begin; [1].count(1, 2); rescue ArgumentError => e; e.class; end",
     "ArgumentError"},
    {"any_with_a_block_stops_at_the_first_true",
     "seen = []; r = [1, 2, 3, 4].any? { |x| seen << x; x == 2 }; [r, seen]",
     "[true, [1, 2]]"},
    {"any_with_a_block_none_true",
     "seen = []; r = [1, 2].any? { |x| seen << x; nil }; [r, seen, [].any? { true }]",
     "[false, [1, 2], false]"},
    {"any_gives_true_not_the_value",
     "[1, 2].any? { |x| x * 10 }",
     "true"},
    {"all_with_a_block_stops_at_the_first_false",
     "seen = []; r = [1, 2, 3].all? { |x| seen << x; x < 2 }; [r, seen, [1, 2].all? { |x| x }, [].all? { false }]",
     "[false, [1, 2], true, true]"},
    {"none_with_a_block",
     "seen = []; r = [1, 2, 3].none? { |x| seen << x; x == 2 }; [r, seen, [1, 2].none? { |x| x > 5 }, [].none? { true }]",
     "[false, [1, 2], true, true]"},
    {"predicates_without_a_block",
     "[[nil, 1].any?, [nil, false].any?, [].any?, [1, nil].all?, [1, 2].all?, [].all?, [nil].none?, [1].none?, [].none?]",
     "[true, false, false, false, true, true, true, false, true]"},
    {"predicates_with_a_pattern",
     "[[1, :a].any?(Symbol), [1, 2].all?(Integer), [1, \"a\"].none?(String), [1, 2].any?(3..4), [1, 2].all?(Integer) { false }, [1].none?(Integer) { false }]",
     "[true, true, false, false, true, false]"},
    {"predicates_break_next_and_raise",
     "[[1, 2].any? { |x| break :broke }, [1, 2].all? { |x| next true }, (begin; [1].none? { raise KeyError }; rescue KeyError; :raised; end)]",
     "[:broke, true, :raised]"},
    {"predicates_elements_changed_during_the_pass",
     "a = [1, 2, 3, 4]; b = [1, 2]; [a.all? { |x| a.pop; x < 3 }, a, b.any? { |x| b << 5 if x == 1; x == 5 }, b]",
     "[true, [1, 2], true, [1, 2, 5]]"},
    {"predicates_fiber_yield_inside_the_block",
     "f = Fiber.new { [[1, 2].any? { |x| Fiber.yield(x) }, [3].all? { |x| Fiber.yield(x) }] }; [f.resume, f.resume(nil), f.resume(nil), f.resume(true)]",
     "[1, 2, 3, [false, true]]"},
    {"predicates_lambda_and_method",
     "[[1, 2].any?(&->(x) { x > 1 }), [1, 2].all?(&1.method(:<=)), [nil].none?(&:nil?)]",
     "[true, true, false]"},
    {"find_gives_the_first_element_the_block_is_true_for",
     "seen = []; r = [1, 2, 3, 4].find { |x| seen << x; x > 1 }; [r, seen]",
     "[2, [1, 2]]"},
    {"detect_as_find",
     "[[1, 2, 3].detect { |x| x == 3 }, [1, 2].detect { false }, [].detect { true }]",
     "[3, nil, nil]"},
    {"find_with_ifnone",
     "calls = 0; none = -> { calls += 1; :none }; [[1, 2].find(none) { false }, [1, 2].find(none) { |x| x == 2 }, calls]",
     "[:none, 2, 1]"},
    {"find_without_a_block",
     "e = [1, 2, 3].find; [e.class, e.each { |x| x == 2 }, e.inspect]",
     "[Enumerator, 2, \"#<Enumerator: [1, 2, 3]:find>\"]",
     {{applies::mruby, "[Enumerator, 2, \"#<Enumerator: [1, 2, 3]:detect()>\"]",
       "mruby's own Enumerator of find: find is an alias of detect, whose Enumerator names detect and its ifnone"}}},
    {"find_gives_the_element_the_block_had",
     "a = [:x, :y, :z]; [a.find { |v| a.delete(v) if v == :y; v == :y }, a]",
     "[:y, [:x, :z]]"},
    {"find_elements_changed_during_the_pass",
     "a = [1, 2, 3]; [a.find { |x| a << x + 10 if x < 3; x > 10 }, a]",
     "[11, [1, 2, 3, 11, 12]]"},
    {"find_break_next_and_raise",
     "[[1, 2].find { |x| break :broke }, [1, 2].find { |x| next true if x == 2; false }, (begin; [1].find { raise KeyError }; rescue KeyError; :raised; end)]",
     "[:broke, 2, :raised]"},
    {"find_over_a_subclass_with_its_own_each",
     "class Evens < Array; def each; super { |x| yield x if x % 2 == 0 }; end; end; seen = []; [Evens[1, 2, 3, 4].find { |x| seen << x; x > 2 }, seen]",
     "[4, [2, 4]]"},
    {"find_after_array_each_is_redefined",
     "class Array; alias_method :plain_each, :each; def each(&b); plain_each { |x| b.call(x * 100) }; end; end; r = [1, 2].find { |x| x > 1 }; class Array; alias_method :each, :plain_each; end; r",
     "100"},
    {"find_over_a_hash_and_a_range",
     "[{a: 1, b: 2}.find { |k, v| v == 2 }, (1..5).find { |x| x > 3 }]",
     "[[:b, 2], 4]"},
    {"find_fiber_yield_inside_the_block",
     "f = Fiber.new { [1, 2, 3].find { |x| Fiber.yield(x) } }; [f.resume, f.resume(false), f.resume(true)]",
     "[1, 2, 2]"},
    {"find_lambda_method_and_symbol",
     "[[1, 2].find(&->(x) { x > 1 }), [1, 2].find(&2.method(:==)), [1, nil].find(&:nil?)]",
     "[2, 2, nil]"},
    {"methods_are_arrays_own_as_in_cruby",
     "m = %i[each each_index map collect count any? all? none? find detect]; [m.map { |n| Array.instance_method(n).owner }, Array.instance_methods(false).include?(:find)]",
     "[[Array, Array, Array, Array, Array, Array, Array, Array, Enumerable, Enumerable], false]",
     {{applies::system_array_iteration, "[[Array, Array, Enumerable, Enumerable, Enumerable, Enumerable, Enumerable, Enumerable, Enumerable, Enumerable], false]",
       "a system library's Array takes map, count, any?, all? and none? from Enumerable"}}},
};

// Combine yields a tuple, which has no name member of its own, so the name is put together from
// both halves. gtest stops the run at registration when two tests of a suite get the same name or
// when a name holds a character it does not allow. Each row of cases therefore needs a distinct
// name, and methods such as any? are written there without their question mark.
std::string iteration_row_name(const testing::TestParamInfo<iteration_row>& info) {
    // The conversion to std::string comes first so that each + after it appends text; between a
    // string literal and a plain char pointer there is no such operator. For the row map_redo in
    // the second state the parts join as "map_redo" + "_" + "AfterFibers", giving
    // map_redo_AfterFibers.
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// The ranges stand in the order of iteration_row's members: snippets first, fiber states second.
// Combine varies its last range fastest, so the two runs of one snippet are registered next to
// each other. ValuesIn takes the array's length from its type, so no count needs to be kept in
// step when rows are added.
INSTANTIATE_TEST_SUITE_P(Semantics, ArrayIteration,
                         testing::Combine(testing::ValuesIn(cases), testing::ValuesIn(fiber_states)),
                         iteration_row_name);

// The methods called from C (mrb_funcall_with_block), where no VM can run
// the loop in place: a VM of their own runs a block in Ruby, and a block in
// C is called from C; with what CRuby gives for `receiver.method(&block)`.
struct from_c_case {
    // Test name within this suite, under the same limits on characters and uniqueness as the names
    // above. It may repeat a name from cases, as each_lambda_returning_from_an_inner_block does,
    // since the two suites are named apart.
    const char* name;
    // Interned as it stands and looked up on the receiver, so it is spelled as Ruby spells it,
    // question mark included: "any?" here, although the row's name says any_ruby_block.
    const char* method;
    // Ruby source whose last value becomes the receiver, so statements before it can prepare
    // things for the block: "$seen = []; [1, 2, 3]" sets a global and yields the array. Globals
    // are used because the block's source is loaded by a separate call, where local variables of
    // this one are out of reach.
    const char* receiver;
    // A string here is evaluated after the receiver's source and must give a Proc as its value,
    // hence proc { } or a lambda and not a bare block.
    const char* block;  // nullptr: a block in C, { |x| x % 2 == 0 }
    // What the call's value inspects to, or "raised " and the exception's class for a row in which
    // the call is to fail, such as "raised LocalJumpError".
    const char* cruby;
    // Defaults to empty, which lets a row that expects CRuby's text on every library end after
    // cruby. Each entry names where it applies, the text expected there and the reason for it.
    std::vector<difference> differences{};
};

// Serves the same end as the printer for fibers: a failure report shows the row's name in place of
// raw bytes, which here would be pointers and the insides of a vector.
void PrintTo(const from_c_case& c, std::ostream* os) {
    *os << c.name;
}

// Has the signature mruby wants of a C function, so it can be wrapped as a Proc and passed where
// Ruby would pass a block. The second parameter is self, which the test has no use for; the
// element arrives as an ordinary call argument.
mrb_value even_p(mrb_state* mrb, mrb_value) {
    // Accepts exactly one argument and raises ArgumentError otherwise, so a method that called the
    // block with none, or with an index as well, would show up as an exception in the result.
    const mrb_value x = mrb_get_arg1(mrb);
    // The type test has to come first, since mrb_integer may be used only on a value known to be
    // an integer; anything else counts as false. A negative odd number is handled too: -3 % 2 is
    // -1 in C++, which is not 0. Over (1..6).to_a the answers run false, true, false, true, false,
    // true, the text map_c_block expects.
    return mrb_bool_value(mrb_integer_p(x) && mrb_integer(x) % 2 == 0);
}

// Evaluates the receiver, then the block, then makes the call from C and gives back its outcome as
// text. A state is opened for each row, so globals such as $seen or $a cannot leak from one row to
// the next. Trouble before the call is also returned as text, in words that no row expects, so it
// fails the comparison and names its own cause.
std::string called_from_c(const from_c_case& c) {
    // Declared before every mrb_value below because those values belong to this state's heap and
    // mean nothing once it is gone.
    const state_ptr state{mrb_open()};
    // mrb_open gives null when it cannot set up a state, and everything after this line
    // dereferences it.
    if (!state) return "no state";
    mrb_state* mrb = state.get();
    // Compiles and runs the source at top level and returns the value of its last expression. An
    // exception does not come back as a C++ error; it is left in mrb->exc, which is looked at once
    // the block has been made.
    const mrb_value receiver = mrb_load_string(mrb, c.receiver);
    // mruby's collector does not scan the C stack, so a local variable alone does not keep an
    // object alive. Compiling and running the block's source allocates and may start a collection,
    // so the receiver is made a root before that. No matching unregister is needed, because the
    // state goes away at the end of the function.
    mrb_gc_register(mrb, receiver);
    // Both branches end in a Proc value, so the call below need not know which kind it passes. A
    // Proc from Ruby source outlives the top-level program that created it: by the time the method
    // runs, that program has finished, which is why a break in such a block is expected to raise
    // LocalJumpError and not to end the call.
    const mrb_value block = c.block ? mrb_load_string(mrb, c.block) : mrb_obj_value(mrb_proc_new_cfunc(mrb, even_p));
    // Rooted for the same reason as the receiver; the Proc made from even_p in particular is
    // referred to by no Ruby variable.
    mrb_gc_register(mrb, block);
    // Has to come before the call. Some rows expect "raised ArgumentError" or the like from the
    // method itself, and an exception left over from a mistyped receiver or block must not be
    // taken for that result.
    if (mrb->exc != nullptr) return "the fixture raised";
    // The 0 and the null pointer mean no arguments besides the block. As no protected call is
    // active here, mruby catches an exception raised by the method and leaves it in mrb->exc, so
    // control comes back to this function even in the rows that expect a failure.
    const mrb_value result = mrb_funcall_with_block(mrb, receiver, mrb_intern_cstr(mrb, c.method), 0, nullptr, block);
    // The text is built while the state is still open. Returning the mrb_value itself would hand
    // the caller a reference into a heap that ends with this function, whereas a std::string
    // stands on its own.
    return described(mrb, result);
}

// A second fixture is needed because gtest ties a fixture to one parameter type, and this table's
// rows are from_c_case and not tuples. There is no fiber dimension, so each row runs once.
class ArrayIterationFromC : public testing::TestWithParam<from_c_case> {};

// Does by itself what expect_result does for snippets, since the outcome here comes from a call
// made in C++ and not from a piece of Ruby source.
TEST_P(ArrayIterationFromC, GivesRubysResult) {
    // Settles which text this build is held to from CRuby's answer and the row's differences,
    // before any Ruby code runs. The second value explains the choice.
    const auto [result, why] = expected(GetParam().cruby, GetParam().differences);
    // The reason is streamed into the assertion, so gtest prints it only on a failure, where it
    // shows which expectation the result was measured against.
    EXPECT_EQ(called_from_c(GetParam()), result) << "(" << why << ")";
}

// Some results need tracing. With $a.pop in the block, five elements become 4, 3 and 2 over
// indices 0, 1 and 2; index 3 is then past the end, so each stops and returns the receiver, now
// [1, 2]. In map_ruby_block_making_closures the closure is pushed before the size is read, so the
// values are 10 + 1 and 20 + 2. A return from a block inside a lambda ends only that call of the
// lambda, so each goes on and still gives [1, 2].
const from_c_case from_c_cases[] = {
    {"each_ruby_block", "each", "$seen = []; [1, 2, 3]", "proc { |x| $seen << x * 2 }", "[1, 2, 3]"},
    {"each_ruby_block_changing_the_receiver", "each", "$a = [1, 2, 3, 4, 5]", "proc { |x| $a.pop }", "[1, 2]"},
    {"each_ruby_block_breaking_out_of_its_finished_home", "each", "[1, 2, 3]", "proc { |x| break x * 10 if x == 2 }", "raised LocalJumpError"},
    {"each_ruby_block_raising", "each", "[1, 2]", "proc { |x| raise ArgumentError if x == 2 }", "raised ArgumentError"},
    {"each_ruby_block_yielding_from_the_root_fiber", "each", "[1]", "proc { Fiber.yield }", "raised FiberError"},
    {"each_lambda_returning_from_an_inner_block", "each", "[1, 2]", "->(x) { [0].each { return x } }", "[1, 2]"},
    {"each_c_block", "each", "[1, 2, 3]", nullptr, "[1, 2, 3]"},
    {"each_index_ruby_block", "each_index", "[5, 6]", "proc { |i| i }", "[5, 6]"},
    {"map_ruby_block", "map", "[1, 2, 3]", "proc { |x| x * 2 }", "[2, 4, 6]"},
    {"map_ruby_block_making_closures", "map", "$procs = []; [1, 2]", "proc { |x| y = x * 10; $procs << -> { y }; y + $procs.size }", "[11, 22]"},
    {"map_c_block", "map", "(1..6).to_a", nullptr, "[false, true, false, true, false, true]"},
    {"map_c_block_on_an_empty_array", "map", "[]", nullptr, "[]"},
    {"count_ruby_block", "count", "[1, 2, 3, 4]", "proc { |x| x > 1 }", "3"},
    {"count_c_block", "count", "[1, 2, 3, 4]", nullptr, "2"},
    {"any_ruby_block", "any?", "[1, 2, 3]", "proc { |x| x == 2 }", "true"},
    {"all_c_block", "all?", "[2, 4, 5]", nullptr, "false",
     {{applies::system_array_iteration, "true",
       "a system library's Enumerable#all?, in Ruby, never gets false from this block in C "
       "(seen with mruby 3.1, and with 3.3's own methods)"}}},
    {"none_c_block", "none?", "[1, 3]", nullptr, "true"},
    {"find_ruby_block", "find", "[1, 2, 3]", "proc { |x| x > 1 }", "2"},
    {"detect_c_block", "detect", "[1, 3, 4, 6]", nullptr, "4",
     {{applies::system_array_iteration, "nil",
       "a system library's Enumerable#detect, in Ruby, never gets true from this block in C, as all? (above)"}}},
};

INSTANTIATE_TEST_SUITE_P(Semantics, ArrayIterationFromC, testing::ValuesIn(from_c_cases), row_name());

}  // namespace
}  // namespace sieve::test
