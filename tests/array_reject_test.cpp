// Array#reject's behaviour as Ruby code sees it, on whichever interpreter the
// suite is built with: every row is a snippet, evaluated in a state of its
// own, and the text its value inspects to. The texts are CRuby 3.1's; where
// a system library gives otherwise (an mruby release's fault, or Array#reject
// inherited from Enumerable), the row names which and the difference.
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/proc.h>
#include <mruby/string.h>

#include "state.hpp"
#include "support/row_name.hpp"
#include "support/ruby_snippet.hpp"
#include "support/snippet_table.hpp"

namespace sieve::test {
namespace {

// Every row runs twice: in a fresh state, and after the state has made
// fibers in the ways that innocent code does; reject must not tell.
struct fibers {
    // Last part of the test's name, after the snippet's own: nested_reject runs as
    // nested_reject_BeforeAnyFiber and as nested_reject_AfterFibers. GoogleTest accepts letters,
    // digits and underscores in such names, so a space or a hyphen here would stop the suite from
    // registering.
    const char* name;
    // Ruby source handed to expect_result beside the snippet, empty where the state is to stay as
    // it was opened. The struct keeps just the pointer, so the text has to live as long as the
    // tests do; literals do.
    const char* prelude;
};

// Both entries share the expected text of a row, which is how a difference caused by earlier
// fibers shows up: one of the pair fails and the other passes. An entry added here adds a run of
// every row in cases, and its name must differ from the others or the test names collide.
const fibers fiber_states[] = {
    {"BeforeAnyFiber", ""},
    {"AfterFibers", fibers_made},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// fibers. It prints the second half of the tuple parameter. Without it GoogleTest would dump the
// bytes of the struct, which are two pointers and tell a reader of a failure nothing.
void PrintTo(const fibers& f, std::ostream* os) {
    *os << f.name;
}

using reject_row = std::tuple<snippet_case, fibers>;

// Empty because nothing is carried from one row to the next. Some snippets redefine or prepend
// Integer#%, replace Array#<< or freeze every object they can reach, so an interpreter kept in the
// fixture would let one row spoil those after it.
class ArrayReject : public testing::TestWithParam<reject_row> {};

TEST_P(ArrayReject, GivesRubysResult) {
    // The names bind in the order of reject_row: c is the snippet_case and state the fibers entry.
    // They refer into the parameter, which GoogleTest keeps for the length of the test, so nothing
    // is copied.
    const auto& [c, state] = GetParam();
    // The prelude travels apart from the snippet, so the same case, with the same expected texts,
    // serves both fiber states unchanged. A failure that depends on the prelude alone therefore
    // points at the state and not at the wording of the row.
    expect_result(c, state.prelude);
}

// break, next, return and raise from the block; no block; fibers; the
// receiver changed, cleared or collected around during the pass;
// subclasses, frozen receivers, lambdas, &:sym and Method objects; what
// Ruby code can see of the pass and of the gem.
const snippet_case cases[] = {
    {"keeps_elements_whose_block_is_false_or_nil",
     "[1, nil, false, 0, \"\", [], :a].reject { |x| x }",
     "[nil, false]"},
    {"rejects_by_the_block_value",
     "(1..10).to_a.reject { |x| x % 3 == 0 }",
     "[1, 2, 4, 5, 7, 8, 10]"},
    {"empty_receiver_never_calls_the_block",
     "calls = 0; [[].reject { calls += 1 }, calls]",
     "[[], 0]"},
    {"result_is_a_new_array",
     "a = [1, 2]; r = a.reject { false }; [r, r.equal?(a), a]",
     "[[1, 2], false, [1, 2]]"},
    {"next_gives_the_block_value",
     "[1, 2, 3, 4].reject { |x| next true if x == 2; x == 4 }",
     "[1, 3]"},
    {"break_ends_the_call_with_its_value",
     "seen = []; r = [1, 2, 3].reject { |x| seen << x; break x * 10 if x == 2; false }; [r, seen]",
     "[20, [1, 2]]"},
    {"return_leaves_the_enclosing_method",
     "def m(log); r = [1, 2, 3].reject { |x| log << x; return [:returned, x] if x == 2; false }; [:fell_through, r]; end; log = []; [m(log), log]",
     "[[:returned, 2], [1, 2]]"},
    {"return_from_a_block_inside_the_block",
     "def m; [1, 2].reject { |x| [x].each { |y| return [:returned, y] } }; :fell_through; end; m",
     "[:returned, 1]"},
    {"return_runs_ensure_clauses_in_order",
     "def m(log); [1, 2].reject { |x| begin; return :returned if x == 2; ensure; log << x; end; false }; ensure; log << :method; end; log = []; [m(log), log]",
     "[:returned, [1, 2, :method]]",
     {{applies::mruby_3_1, "[:returned, [1, 2]]",
      "mruby 3.1 skips the enclosing method's ensure clause when a block returns from it"}}},
    {"next_runs_the_ensure_clause_around_it",
     "log = []; r = [1, 2, 3].reject { |x| begin; next x == 2; ensure; log << x; end }; [r, log]",
     "[[1, 3], [1, 2, 3]]"},
    {"raise_propagates_after_the_elements_before_it",
     "seen = []; e = begin; [1, 2, 3].reject { |x| seen << x; raise ArgumentError, \"at #{x}\" if x == 2 }; rescue ArgumentError => e; e; end; [e.class, e.message, seen]",
     "[ArgumentError, \"at 2\", [1, 2]]"},
    {"rescue_inside_the_block",
     "[1, 2, 3].reject { |x| begin; raise \"no\" if x == 2; false; rescue; true; end }",
     "[1, 3]"},
    {"no_block_gives_an_enumerator",
     "e = [1, 2, 3].reject; [e.class, e.next, e.next, e.next, (begin; e.next; rescue StopIteration; :stop; end)]",
     "[Enumerator, 1, 2, 3, :stop]"},
    {"enumerator_each_takes_the_block",
     "[1, 2, 3].reject.each { |x| x == 2 }",
     "[1, 3]"},
    {"enumerator_with_index",
     "[5, 6, 7].reject.with_index { |x, i| i == 1 }",
     "[5, 7]"},
    {"enumerator_size",
     "[1, 2, 3].reject.size",
     "3",
     {{applies::mruby_3_1, "raised NoMethodError",
      "mruby 3.1's Enumerator has no size"}}},
    {"enumerator_next_after_the_array_changes",
     "a = [1, 2]; e = a.reject; x = e.next; a << 3; [x, e.next, e.next]",
     "[1, 2, 3]"},
    {"fiber_yield_inside_the_block",
     "f = Fiber.new { [1, 2, 3].reject { |x| Fiber.yield(x); x == 2 } }; [f.resume, f.resume, f.resume, f.resume, f.alive?]",
     "[1, 2, 3, [1, 3], false]"},
    {"fiber_yield_with_the_block_value",
     "f = Fiber.new { [1, 2, 3].reject { |x| Fiber.yield(x) } }; [f.resume, f.resume(true), f.resume(false), f.resume(nil)]",
     "[1, 2, 3, [2, 3]]"},
    {"fiber_yield_from_the_root_fiber_raises",
     "begin; [1].reject { Fiber.yield }; rescue FiberError => e; e.class; end",
     "FiberError"},
    {"fiber_resumed_from_inside_the_block",
     "g = Fiber.new { Fiber.yield :one; :two }; [[1, 2].reject { |x| (g.resume == :one) }, g.alive?]",
     "[[2], false]"},
    {"fiber_transfer_from_inside_the_block",
     "log = []; t = Fiber.new { log << :in_t; :unused }; r = [1, 2].reject { |x| log << t.transfer if x == 1; false }; [r, log]",
     "[[1, 2], [:in_t, :unused]]"},
    {"root_fiber_transfer_inside_the_block",
     "root = Fiber.current; [[1, 2].reject { |x| root.transfer(x) == 2 }]",
     "[[1]]"},
    {"reject_through_send_in_a_fiber",
     "f = Fiber.new { [1, 2].send(:reject) { |x| Fiber.yield x } }; [f.resume, f.resume, f.resume]",
     "[1, 2, [1, 2]]"},
    {"subclass_super_in_a_fiber",
     "class YieldingList < Array; def reject; super { |x| Fiber.yield x }; end; end; f = Fiber.new { YieldingList[1, 2].reject }; [f.resume, f.resume, f.resume]",
     "[1, 2, [1, 2]]"},
    {"elements_removed_during_the_pass",
     "a = [1, 2, 3, 4, 5, 6]; seen = []; r = a.reject { |x| seen << x; a.pop if x == 2; false }; [r, seen, a]",
     "[[1, 2, 3, 4, 5], [1, 2, 3, 4, 5], [1, 2, 3, 4, 5]]"},
    {"receiver_cleared_during_the_pass",
     "a = [1, 2, 3, 4]; r = a.reject { |x| a.clear if x == 2; false }; [r, a]",
     "[[1, 2], []]"},
    {"elements_added_during_the_pass",
     "a = [1, 2, 3]; r = a.reject { |x| a << x + 10 if x < 3; x == 12 }; [r, a]",
     "[[1, 2, 3, 11], [1, 2, 3, 11, 12]]"},
    {"shift_during_the_pass_moves_the_rest",
     "a = [1, 2, 3, 4, 5]; r = a.reject { |x| a.shift; false }; [r, a]",
     "[[1, 3, 5], [4, 5]]"},
    {"gc_during_the_pass_keeps_removed_elements",
     "a = (1..40).map { |i| \"s\" + i.to_s }; r = a.reject { |s| a.shift; GC.start; 50.times { \"x\" * 20 }; s.end_with?(\"0\") }; [r.size, r.first, r.last, a.size]",
     "[20, \"s1\", \"s39\", 20]"},
    {"gc_during_a_long_pass",
     "r = (1..3000).map { |i| [i] }.reject { |x| GC.start if x[0] % 500 == 0; x[0] % 2 == 0 }; [r.size, r.first, r.last, r.inject(0) { |s, x| s + x[0] }]",
     "[1500, [1], [2999], 2250000]"},
    {"closures_made_in_the_block_keep_their_own_locals",
     "procs = []; [1, 2, 3].reject { |x| y = x * 10; procs << -> { [x, y] }; false }; procs.map(&:call)",
     "[[1, 10], [2, 20], [3, 30]]"},
    {"locals_start_empty_on_every_call",
     "seen = []; [1, 2].reject { |x| y = 5 if x == 1; seen << y; false }; seen",
     "[5, nil]"},
    {"block_assigning_its_parameter",
     "[1, 2, 3].reject { |x| x = 99; false }",
     "[1, 2, 3]"},
    {"subclass_gives_a_plain_array",
     "class List < Array; end; r = List[1, 2, 3].reject { |x| x == 2 }; [r, r.class]",
     "[[1, 3], Array]"},
    {"subclass_with_its_own_each",
     "class OddList < Array; def each; yield :from_each; self; end; end; OddList[1, 2].reject { false }",
     "[1, 2]",
     {{applies::enumerable_reject, "[:from_each]",
      "Enumerable#reject (stock mruby) goes through the subclass's each"}}},
    {"frozen_receiver",
     "a = [1, 2, 3].freeze; r = a.reject { |x| x == 2 }; [r, r.frozen?, a.frozen?]",
     "[[1, 3], false, true]"},
    {"frozen_receiver_changed_in_the_block",
     "a = [1].freeze; begin; a.reject { a << 2 }; rescue FrozenError => e; e.class; end",
     "FrozenError"},
    {"lambda_as_the_block",
     "[1, 2, 3].reject(&->(x) { x == 2 })",
     "[1, 3]"},
    {"return_inside_a_lambda_is_its_value",
     "def m; r = [1, 2, 3].reject(&->(x) { return x == 2 }); [:fell_through, r]; end; m",
     "[:fell_through, [1, 3]]"},
    {"lambda_of_two_parameters",
     "begin; [[1, 2]].reject(&->(a, b) { false }); rescue ArgumentError => e; e.class; end",
     "ArgumentError"},
    {"symbol_to_proc",
     "[1, nil, 2, nil].reject(&:nil?)",
     "[1, 2]"},
    {"method_as_the_block",
     "[1, 2, 3].reject(&2.method(:==))",
     "[1, 3]"},
    {"proc_of_two_parameters_destructures",
     "[[1, 2], [3, 4], [5]].reject { |a, b| b == 4 }",
     "[[1, 2], [5]]"},
    {"optional_parameter_filled_in_on_every_call",
     "seen = []; [[1], 2, [3, 4]].reject { |x, y = :d| seen << [x, y]; false }; seen",
     "[[1, :d], [2, :d], [3, 4]]"},
    {"local_assigned_on_one_path_reads_nil",
     "seen = []; [1, 2, 3].reject { |x| y = x if x == 2; seen << y; false }; seen",
     "[nil, 2, nil]"},
    {"splat_parameter_gets_the_element_whole",
     "seen = []; [[1, 2], 3].reject { |*a| seen << a; false }; seen",
     "[[[1, 2]], [3]]"},
    {"break_from_an_orphan_proc",
     "def mk; proc { |x| break x }; end; begin; [1].reject(&mk); rescue LocalJumpError => e; e.class; end",
     "LocalJumpError"},
    {"integer_mod_redefined",
     "class Integer; def %(d); 0; end; end; [1, 2, 3].reject { |x| x % 2 == 1 }",
     "[1, 2, 3]"},
    {"integer_mod_prepended",
     "module Never; def %(d); 1; end; end; Integer.prepend(Never); [2, 4].reject { |x| x % 2 == 0 }",
     "[2, 4]"},
    {"integer_mod_redefined_during_the_pass",
     "[1, 2, 3, 4].reject { |x| Integer.define_method(:%) { |d| 1 } if x == 3; x % 2 == 0 }",
     "[1, 3, 4]"},
    {"integer_mod_prepended_during_the_pass",
     "m = Module.new { def %(d); 1; end }; [1, 2, 3, 4].reject { |x| Integer.prepend(m) if x == 3; x % 2 == 0 }",
     "[1, 3, 4]"},
    {"integer_mod_signs",
     "[(-9..9).to_a.reject { |x| x % 4 == 3 }, (-9..9).to_a.reject { |x| x % -4 == -1 }, [7, -7].reject { |x| x % 7 == 0 }]",
     "[[-8, -7, -6, -4, -3, -2, 0, 1, 2, 4, 5, 6, 8, 9], [-8, -7, -6, -4, -3, -2, 0, 1, 2, 4, 5, 6, 8, 9], []]"},
    {"integers_past_a_fixnum_compared_and_divided",
     "[[2**62, 2**62 + 1, 3].reject { |x| x == 2**62 }, [2**62 + 1, 2**62 + 2].reject { |x| x % (2**62) == 1 }, [-(2**62) - 5].reject { |x| x % 7 == 0 }.map { |x| x % 7 }]",
     "[[4611686018427387905, 3], [4611686018427387906], [5]]",
     {{applies::mruby_3_1, "[[4611686018427387904, 4611686018427387905, 3], [4611686018427387906], [5]]",
       "mruby 3.1 has no bigint: its 2**62 is not even equal to itself"}}},
    {"compared_with_a_small_integer",
     "xs = [-129, -128, -1, 0, 1, 127, 128, 2**62, -(2**62) - 1, 0.0, -1.0, 127.0, nil, \"0\", :a]; [xs.reject { |x| x == 0 }, xs.reject { |x| x == -1 }, xs.reject { |x| x == 127 }, xs.reject { |x| x == -128 }, xs.reject { |x| x == 128 }]",
     "[[-129, -128, -1, 1, 127, 128, 4611686018427387904, -4611686018427387905, -1.0, 127.0, nil, \"0\", :a], "
     "[-129, -128, 0, 1, 127, 128, 4611686018427387904, -4611686018427387905, 0.0, 127.0, nil, \"0\", :a], "
     "[-129, -128, -1, 0, 1, 128, 4611686018427387904, -4611686018427387905, 0.0, -1.0, nil, \"0\", :a], "
     "[-129, -1, 0, 1, 127, 128, 4611686018427387904, -4611686018427387905, 0.0, -1.0, 127.0, nil, \"0\", :a], "
     "[-129, -128, -1, 0, 1, 127, 4611686018427387904, -4611686018427387905, 0.0, -1.0, 127.0, nil, \"0\", :a]]"},
    {"compared_with_a_small_integer_by_the_receivers_eq",
     "seen = []; o = Object.new; o.define_singleton_method(:==) { |n| seen << n; n > 0 }; [[o].reject { |x| x == 5 }.size, [o].reject { |x| x == -3 }.size, seen]",
     "[0, 1, [5, -3]]"},
    {"remainder_by_a_variable",
     "d = 4; n = -4; big = 2**62; xs = [-9, -1, 0, 7, 9, 2**62 + 1]; [xs.reject { |x| x % d == 1 }, xs.reject { |x| x % n == -3 }, xs.reject { |x| k = d; x % k == 3 }, xs.reject { |x| x % big == 1 }, [7.5, 9].reject { |x| x % d == 3.5 }, [\"%d\", \"%x\"].reject { |x| x % d == \"4\" }]",
     "[[-9, -1, 0, 7], [-9, -1, 0, 7], [0, 9, 4611686018427387905], [-9, -1, 0, 7, 9], [9], []]"},
    {"remainder_by_a_variable_raising_or_prepended",
     "d = 2; z = 0; m = Module.new { def %(y); 1; end }; [begin; [1].reject { |x| x % z }; rescue ZeroDivisionError => e; e.class; end, begin; [1].reject { |x| x % nil }; rescue TypeError => e; e.class; end, [1, 2, 3, 4].reject { |x| Integer.prepend(m) if x == 3; x % d == 0 }]",
     "[ZeroDivisionError, TypeError, [1, 3, 4]]"},
    {"remainder_by_a_local_redefined_during_the_pass",
     "d = 2; [1, 2, 3, 4].reject { |x| Integer.define_method(:%) { |y| 1 } if x == 3; e = d; x % e == 0 }",
     "[1, 3, 4]"},
    {"remainder_with_the_receivers_copy_folded",
     "d = 3; z = 2; f = 4; e = 5; [(1..6).to_a.reject { |x| x = x + 1; x % d == 0 }, [1, 2, 3, 4].reject { |x| z = 0 if x == 3; begin; x % z == 1; rescue ZeroDivisionError; true; end }, [5, 6, 7].reject { |x| f = 2.5 if x == 6; x % f == 1 }, [1, 2, 3].reject { |x| [x].reject { |y| y % e == 2 }.empty? }, [4, 5, 6].reject { |x| y = x > 4 ? x : x + 1; y % d == 0 }, [7, nil, 8].reject { |x| x&.%(d) == 1 }, [9, 10].reject { |x| k = 4; x % k == 1 }]",
     "[[1, 3, 4, 6], [2], [7], [1, 3], [4, 5], [nil, 8], [10]]"},
    {"remainder_compared_with_a_small_integer",
     "d = 4; n = -4; e = 3; xs = [-9, -1, 0, 7, 9, 2**62 + 1]; [xs.reject { |x| x % d == 1 }, xs.reject { |x| x % n == -3 }, xs.reject { |x| k = e; x % k == 0 }, xs.reject { |x| x % d == 127 }, xs.reject { |x| x % n == -128 }, [7.0, 9, -1.5].reject { |x| x % d == 3 }, [1, 2, 3].reject { |x| d = 2**64 if x == 2; x % d == 2 }]",
     "[[-9, -1, 0, 7], [-9, -1, 0, 7], [-1, 7, 4611686018427387905], [-9, -1, 0, 7, 9, 4611686018427387905], [-9, -1, 0, 7, 9, 4611686018427387905], [9, -1.5], [1, 3]]",
     {{applies::mruby_3_1, "raised RangeError", "mruby 3.1 has no bigint: its 2**64 raises RangeError"}}},
    {"remainder_compared_reused_branched_or_by_its_own_eq",
     "d = 3; e = 2; xs = [1, 2, 3, 4, 5, 6]; r = nil; o = Object.new; def o.%(y); w = Object.new; w.define_singleton_method(:==) { |m| m == y + 2 }; w; end; [xs.reject { |x| (r = x % d) == 1 }, r, xs.map { |x| y = x % d; [y == 2, y] }, xs.reject { |x| (x > 3 ? x % d : x % e) == 0 }, xs.reject { |x| x % d == 0 ? false : true }, xs.map { |x| x % d == 1 }, [o].reject { |x| x % d == 5 }.size, [o].reject { |x| x % d == 4 }.size]",
     "[[2, 3, 5, 6], 0, [[false, 1], [true, 2], [false, 0], [false, 1], [true, 2], [false, 0]], [1, 3, 4, 5], [3, 6], [true, false, false, true, false, false], 0, 1]"},
    // Integer#== redefined: whether two Integers' == calls it is the
    // interpreter's own (CRuby calls it, mruby's OP_EQ does not); a
    // comparison with a literal must do as one with a variable does.
    {"remainder_compared_as_with_a_variable_after_integer_eq_is_redefined",
     "d = 3; z = 0; o = 1; xs = [1, 2, 3, 4, 5, 6, 2**64]; Integer.define_method(:==) { |y| :redefined }; [xs.reject { |x| x % d == 0 }.inspect == xs.reject { |x| x % d == z }.inspect, xs.reject { |x| k = d; x % k == 1 }.inspect == xs.reject { |x| k = d; x % k == o }.inspect]",
     "[true, true]",
     {{applies::mruby_3_1, "raised RangeError", "mruby 3.1 has no bigint: its 2**64 raises RangeError"}}},
    {"integer_mod_by_zero_raises",
     "begin; [1].reject { |x| x % 0 }; rescue ZeroDivisionError => e; e.class; end",
     "ZeroDivisionError"},
    {"fiber_after_every_object_is_frozen",
     "ObjectSpace.each_object(Object) { |o| begin; o.freeze; rescue TypeError; end }; f = Fiber.new { [1, 2].reject { |x| Fiber.yield x } }; [f.resume, f.resume, f.resume(true)]",
     "[1, 2, [1]]"},
    {"nested_reject",
     "[1, 2, 3].reject { |x| [1, 2, 3].reject { |y| y == x }.size == 2 && x == 2 }",
     "[1, 3]"},
    {"argument_is_refused",
     "begin; [1].reject(1) { false }; rescue ArgumentError => e; e.class; end",
     "ArgumentError"},
    {"lambda_returning_from_an_inner_block",
     "[1, 2, 3, 4].reject(&->(x) { [0].each { return x > 2 }; :no })",
     "[1, 2]"},
    {"lambda_returning_from_two_blocks_deep",
     "[1, 2, 3, 4].reject(&->(x) { [0].each { [0].each { return x > 2 } }; :no })",
     "[1, 2]"},
    {"lambda_returning_from_a_proc_it_calls",
     "[1, 2, 3, 4].reject(&->(x) { pr = proc { return x > 2 }; pr.call; :no })",
     "[1, 2]"},
    {"lambda_returning_from_a_block_it_yields_to",
     "def yielder; yield; :yielder_fell_through; end; [1, 2, 3, 4].reject(&->(x) { yielder { return x > 2 }; :no })",
     "[1, 2]"},
    {"lambda_returning_from_a_block_called_from_c",
     "[1, 2, 3, 4].reject(&->(x) { 0.instance_exec { return x > 2 }; :no })",
     "[1, 2]"},
    {"lambda_returning_through_an_ensure",
     "log = []; r = [1, 2, 3].reject(&->(x) { [0].each { begin; return x == 2; ensure; log << x; end }; :no }); [r, log]",
     "[[1, 3], [1, 2, 3]]"},
    {"lambda_with_locals_returning_from_an_inner_block",
     "[1, 2, 3, 4].reject(&->(x) { s = \"a\" * x; t = [s, :sym, 1.5]; [0].each { return t[0].size > 2 }; :no })",
     "[1, 2]"},
    {"objectspace_finds_no_pass_object",
     "needle = \"needle\"; r = [needle, \"b\", \"c\"].reject { |x| if x.equal?(needle); ObjectSpace.each_object(Array) { |a| a[0] = :boom if a.size == 2 && a[1].equal?(needle) && a[0].is_a?(Array) }; end; false }; r",
     "[\"needle\", \"b\", \"c\"]"},
    {"objectspace_sees_only_the_receiver_holding_the_element",
     "needle = \"needle\"; a = [needle, 1]; others = nil; a.reject { |x| others = 0 if x.equal?(needle); ObjectSpace.each_object(Array) { |o| others += 1 if !o.equal?(a) && o.any? { |e| e.equal?(needle) } } if x.equal?(needle); false }; others.zero?",
     "true",
     {{applies::enumerable_reject, "false",
      "Enumerable#reject (stock mruby) hands each element over in an Array of its own (|*val|)"}}},
    {"result_frozen_through_objectspace",
     "r = nil; begin; [1, 2, 3].reject { |x| ObjectSpace.each_object(Array) { |o| o.freeze if o.empty? && !o.frozen? } if x == 2; x == 1 }; rescue FrozenError => e; r = e.class; end; r",
     "FrozenError"},
    {"result_replaced_by_a_shared_slice_through_objectspace",
     "big = [7, 8, 9, 10, 11, 12]; r = [1, 2, 3, 4, 5, 6].reject { |x| if x == 3; ObjectSpace.each_object(Array) { |o| o.replace(big[1, 4]) if o.size == 2 && o[0] == 1 && o[1] == 2 }; end; false }; [r, big]",
     "[[8, 9, 10, 11, 3, 4, 5, 6], [7, 8, 9, 10, 11, 12]]"},
    {"result_cleared_through_objectspace",
     "[1, 2, 3, 4].reject { |x| if x == 3; ObjectSpace.each_object(Array) { |o| o.clear if o.size == 2 && o[0] == 1 && o[1] == 2 }; end; false }",
     "[3, 4]"},
    {"no_method_added_to_array",
     "[Array.instance_methods(false).select { |m| m.to_s.include?(\"reject\") }.sort, [].methods.select { |m| m.to_s.include?(\"reject\") }.uniq.sort, [].respond_to?(:__reject_in_ruby, true)]",
     "[[:reject, :reject!], [:reject, :reject!], false]",
     {{applies::enumerable_reject, "[[:reject!], [:reject, :reject!], false]",
      "stock mruby: Array takes reject from Enumerable"}}},
    {"no_method_of_the_receiver_is_called",
     "class Loud < Array; %i[each length size [] at fetch << push concat to_enum enum_for dup slice first].each { |m| define_method(m) { |*a| raise \"called #{m}\" } }; end; l = Loud.new([1, 2, 3]); [l.reject { |x| x == 2 }, l.reject.class]",
     "[[1, 3], Enumerator]",
     {{applies::enumerable_reject, "raised RuntimeError",
      "Enumerable#reject (stock mruby) calls the receiver's each"}}},
    {"subclass_overriding_index_and_length",
     "class Shadowed < Array; def [](i); 99; end; def length; 1; end; def size; 1; end; end; Shadowed[1, 2, 3].reject { |x| x == 2 }",
     "[1, 3]",
     {{applies::system_mruby_4, "[99]",
       "Enumerable#reject (stock mruby 4.0) goes through Array#each, which calls [] and length"},
      {applies::enumerable_reject, "[1]",
       "Enumerable#reject (stock mruby) goes through Array#each, which calls length"}}},
    {"array_push_redefined",
     "class Array; alias_method :plain_shovel, :<<; alias_method :plain_push, :push; def <<(x); plain_shovel(:spy); end; def push(*x); plain_push(:spy); end; end; r = [1, 2].reject { false }; class Array; alias_method :<<, :plain_shovel; alias_method :push, :plain_push; end; r",
     "[1, 2]",
     {{applies::enumerable_reject, "[:spy, :spy]",
      "Enumerable#reject (stock mruby) collects with Array#<<"}}},
    {"user_method_of_the_old_helper_name",
     "class Array; def __reject_in_ruby(*); :taken_over; end; end; [1, 2].reject { |x| x == 1 }",
     "[2]"},
    {"array_has_its_own_reject",
     "Array.instance_methods(false).include?(:reject)",
     "true",
     {{applies::enumerable_reject, "false",
      "stock mruby: Array takes reject from Enumerable"}}},
};

// The parameter is a tuple, so the name has to be put together from its two halves; the suite at
// the end of the file, whose parameter is a single struct, uses row_name() instead. GoogleTest
// refuses duplicate names within a suite. Since the two state names differ, it is enough that no
// two rows in cases share a name.
std::string reject_row_name(const testing::TestParamInfo<reject_row>& info) {
    // Index 0 is the snippet and index 1 the fiber state, as in reject_row. The first name is made
    // a std::string so that + appends to it; two plain char pointers cannot be added. The row
    // fiber_yield_inside_the_block in the second state becomes
    // fiber_yield_inside_the_block_AfterFibers.
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// Combine pairs each snippet with each fiber state and yields tuples, so the order of its two
// generators must match the order of types in reject_row. A full name, for use in a filter, reads
// Semantics/ArrayReject.GivesRubysResult/nested_reject_AfterFibers. The prefix Semantics can serve
// again for ArrayRejectFromC because the suite's name follows it.
INSTANTIATE_TEST_SUITE_P(Semantics, ArrayReject,
                         testing::Combine(testing::ValuesIn(cases), testing::ValuesIn(fiber_states)), reject_row_name);

// reject called from C (mrb_funcall_with_block), where no VM can run the
// loop in place: a VM of its own runs a block in Ruby, and a block in C is
// called from C; with what CRuby gives for `receiver.reject(&block)`.
struct from_c_case {
    // Shown by PrintTo when a row fails, so it should say what the row is about without the Ruby
    // source beside it.
    const char* name;
    // Ruby source whose last value is the receiver, so setup may come before it: "$procs = []; [1,
    // 2, 3]" gives [1, 2, 3]. Anything the block must reach as well goes into a global, because
    // the block is loaded by a separate mrb_load_string call that does not see this one's local
    // variables.
    const char* receiver;
    // Ruby source that must evaluate to a proc or a lambda; the proc itself is what gets passed as
    // the block. It is evaluated after the receiver, so globals set there, such as $a, already
    // exist.
    const char* block;  // nullptr: a block in C, { |x| x % 2 == 0 }
    // Compared whole with the text that reject_from_c returns: the inspected array, or "raised"
    // and the class when the block's exception leaves reject.
    const char* cruby;
};

// Here the struct is the whole parameter and not half of a tuple, so this overload alone decides
// what GoogleTest shows for it. The sources are left out; the name leads back to the row.
void PrintTo(const from_c_case& c, std::ostream* os) {
    *os << c.name;
}

// The block for rows with no Ruby source. It has the signature mruby expects of a C function; the
// unnamed second argument is self, which the test does not depend on. True means that reject drops
// the element, so [1, 2, 3, 4] gives [1, 3].
mrb_value even_p(mrb_state* mrb, mrb_value) {
    // mrb_get_arg1 raises ArgumentError unless exactly one argument was passed, so this also
    // checks that reject hands a C block the element and nothing more.
    const mrb_value x = mrb_get_arg1(mrb);
    // The type test comes first because mrb_integer may be applied to an integer value only;
    // anything else answers false and is kept. Comparing with 0 also holds for negatives: in C++
    // -3 % 2 is -1 and -4 % 2 is 0, so -4 would be dropped and -3 kept.
    return mrb_bool_value(mrb_integer_p(x) && mrb_integer(x) % 2 == 0);
}

// Gives one text for every outcome, so that the test is a single comparison. The two fixed
// messages for a failed setup match no row's expected text, and so show up as the actual value in
// the failure. Opening an interpreter per call keeps globals such as $a and $procs from reaching
// another row. The returned std::string owns its characters and outlives the interpreter.
std::string reject_from_c(const from_c_case& c) {
    // Owns the interpreter for the whole function. It is declared before every mrb_value taken
    // from it, and those values mean nothing once it is gone, so none of them may be returned.
    const state_ptr state{mrb_open()};
    // mrb_open gives a null pointer when it cannot set up an interpreter, and every call below
    // would dereference it.
    if (!state) return "no state";
    mrb_state* mrb = state.get();
    // Compiles and runs the source, then gives the value of its last expression. An exception does
    // not unwind into this function: it is left in mrb->exc, which is looked at once both fixtures
    // have been made.
    const mrb_value receiver = mrb_load_string(mrb, c.receiver);
    // A receiver written as a bare literal has no Ruby variable referring to it, and the collector
    // does not look in C++ locals. Registering makes it a root, so that it survives the loading of
    // the block and whatever the block allocates during the pass. It is not unregistered, since
    // the interpreter ends with this function.
    mrb_gc_register(mrb, receiver);
    // mrb_proc_new_cfunc returns a bare RProc pointer, which mrb_obj_value wraps so that both arms
    // have the type mrb_value. From here on the two kinds of block are treated alike, and any
    // difference in the result comes from how reject runs them.
    const mrb_value block = c.block ? mrb_load_string(mrb, c.block) : mrb_obj_value(mrb_proc_new_cfunc(mrb, even_p));
    // The proc is likewise held by a C++ local alone, and reject goes on calling it while Ruby
    // code allocates.
    mrb_gc_register(mrb, block);
    // Has to come before the call. An exception left over from a fixture could otherwise be taken
    // for one that reject raised, and a row expecting "raised ArgumentError" might pass without
    // reject having run.
    if (mrb->exc != nullptr) return "the fixture raised";
    // The block is passed apart from the arguments, of which there are none, hence the 0 and
    // nullptr. No Ruby code is running at this point, so mrb_funcall_with_block catches what the
    // block raises, records it in mrb->exc and returns here; that is how the rows with "raised"
    // reach the next line.
    const mrb_value result = mrb_funcall_with_block(mrb, receiver, mrb_intern_lit(mrb, "reject"), 0, nullptr, block);
    // Needs the interpreter as well as the value, and runs while state still holds it open.
    return described(mrb, result);
}

// Separate from ArrayReject because a fixture has one parameter type, and here it is from_c_case.
// These rows are not crossed with the fiber states.
class ArrayRejectFromC : public testing::TestWithParam<from_c_case> {};

TEST_P(ArrayRejectFromC, GivesRubysResult) {
    // The left side is a std::string, so this compares characters and not the address of the
    // expected literal. On a mismatch GoogleTest prints both texts.
    EXPECT_EQ(reject_from_c(GetParam()), GetParam().cruby);
}

// Expected texts are picked so that a wrong path gives another one. $a.pop takes the 5 away while
// 1 is being tested, so [1, 3] shows that the length is read anew; a pass that fixed it at the
// start could not give that. In the lambda row, a return that left just the inner block would
// reach :no, which is true, and drop every element instead of giving [1, 2]. The multiples of 3 up
// to 60 keep their ten odd members, 3 to 57.
const from_c_case from_c_cases[] = {
    {"ruby_block", "[1, 2, 3, 4]", "proc { |x| x % 2 == 0 }", "[1, 3]"},
    {"ruby_block_changing_the_receiver", "$a = [1, 2, 3, 4, 5]", "proc { |x| $a.pop if x == 1; x % 2 == 0 }", "[1, 3]"},
    {"ruby_block_making_closures", "$procs = []; [1, 2, 3]", "proc { |x| y = x * 10; $procs << -> { y }; false }", "[1, 2, 3]"},
    {"ruby_block_raising", "[1, 2]", "proc { |x| raise ArgumentError if x == 2 }", "raised ArgumentError"},
    {"ruby_block_yielding_from_the_root_fiber", "[1]", "proc { Fiber.yield }", "raised FiberError"},
    {"lambda_returning_from_an_inner_block", "[1, 2, 3, 4]", "->(x) { [0].each { return x > 2 }; :no }", "[1, 2]"},
    {"c_block", "[1, 2, 3, 4]", nullptr, "[1, 3]"},
    {"c_block_over_many_elements", "(1..20).map { |i| i * 3 }", nullptr, "[3, 9, 15, 21, 27, 33, 39, 45, 51, 57]"},
    {"c_block_on_an_empty_array", "[]", nullptr, "[]"},
};

// Names come from row_name() of the support header, and each row runs once, in an interpreter that
// has run no fiber prelude.
INSTANTIATE_TEST_SUITE_P(Semantics, ArrayRejectFromC, testing::ValuesIn(from_c_cases), row_name());

}  // namespace
}  // namespace sieve::test
