// Enumerable#each_with_index, #inject, #reduce and #each_with_object on
// Arrays as Ruby code sees them (mruby-array-iteration's
// array_two_values.c, which gives the block two values a pass through the
// patch vm-block-loop-gives-two-values): every row is a snippet, evaluated
// in a state of its own, and the text its value inspects to, CRuby 3.1's.
// The tables run in a fresh state and again after the state has made
// fibers; then the blocks in C, from Ruby code and called from C. mruby
// 3.3's own methods, in Ruby, take a Symbol for inject's operator even
// beside a block (inject(:m) { }): a system library skips the tables.
//
// Without the patch's restarts giving the second value (step_two never
// set: the first pass given two values, every later one a single value),
// the rows that call a block twice or more fail, 62 of these tables' 90:
// the index, the element or the object nil from the second pass on, and a
// lambda of one parameter or a C block of two given the later passes
// without raising (each_with_index_lambda_blocks, c_block_raising).
#include <ostream>
#include <string>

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

// Both the test for skipping and the text of the skip: nullptr lets the tests run, and text makes
// them skip with that text as the reason. The three snippet tables take it as their last argument,
// and the two TEST_P bodies below compare it with nullptr themselves, so one value decides for the
// whole file at compile time.
constexpr const char* on_a_system_library =
    SIEVE_LINKS_TUNED_MRUBY ? nullptr
                            : "a system library has mruby's own methods in Ruby, whose inject takes a Symbol for its operator beside a block";

// each_with_index: the pairs, the return value, every form of block
// parameters, lambdas and Method objects; every way out of the block; the
// receiver changed during the pass (read afresh, its length on every
// step); Enumerators and their sizes; fibers; other receivers and a
// redefined each, which the Ruby method serves; the collector.
const snippet_case each_with_index_cases[] = {
    {"each_with_index_gives_each_element_and_its_index",
     "a = [5, 6, 7]; seen = []; r = a.each_with_index { |x, i| seen << [x, i] }; [r.equal?(a), seen]",
     "[true, [[5, 0], [6, 1], [7, 2]]]"},
    {"each_with_index_on_an_empty_array_never_calls_the_block",
     "calls = 0; a = []; [a.each_with_index { calls += 1 }.equal?(a), calls]",
     "[true, 0]"},
    {"each_with_index_block_parameters",
     "a = [[1, 2], [3, 4]]; r = []; a.each_with_index { |x| r << x }; a.each_with_index { |*x| r << x }; a.each_with_index { |(p, q), i| r << [p, q, i] }; a.each_with_index { |p, q, s| r << [p, q, s] }; a.each_with_index { r << :none }; a.each_with_index { |x, | r << x }; r",
     "[[1, 2], [3, 4], [[1, 2], 0], [[3, 4], 1], [1, 2, 0], [3, 4, 1], [[1, 2], 0, nil], [[3, 4], 1, nil], :none, :none, [1, 2], [3, 4]]"},
    {"each_with_index_lambda_blocks",
     "r = []; [5, 6].each_with_index(&->(x, i) { r << [x, i] }); e = begin; [5].each_with_index(&->(x) { r << x }); rescue ArgumentError => e; e; end; [r, e.class, e.message, (begin; [5].each_with_index(&->(x, i, j) { }); rescue ArgumentError => e; e.message; end)]",
     "[[[5, 0], [6, 1]], ArgumentError, \"wrong number of arguments (given 2, expected 1)\", \"wrong number of arguments (given 2, expected 3)\"]"},
    {"each_with_index_method_object_and_symbol_blocks",
     "def two(x, i); $r << [x, i]; end; $r = []; [7, 8].each_with_index(&method(:two)); [$r, (begin; [[1]].each_with_index(&:first); rescue => e; e.class; end)]",
     "[[[7, 0], [8, 1]], [[1]]]"},
    {"each_with_index_next_break_redo",
     "redone = false; seen = []; r1 = [1, 2, 3].each_with_index { |x, i| next if x == 2; seen << [x, i] }; r2 = [1, 2, 3].each_with_index { |x, i| break [:br, x, i] if i == 1 }; [1, 2, 3].each_with_index { |x, i| seen << i; if i == 1 && !redone; redone = true; redo; end }; [r1, r2, seen]",
     "[[1, 2, 3], [:br, 2, 1], [[1, 0], [3, 2], 0, 1, 1, 2]]"},
    {"each_with_index_raise_and_return",
     "def m(log); [1, 2, 3].each_with_index { |x, i| log << i; return [:returned, x, i] if i == 1 }; :fell_through; end; log = []; e = begin; [1, 2].each_with_index { |x, i| raise IndexError, \"at #{i}\" if i == 1 }; rescue IndexError => e; e; end; [m(log), log, e.class, e.message]",
     "[[:returned, 2, 1], [0, 1], IndexError, \"at 1\"]"},
    {"each_with_index_ensure_clauses_in_order",
     "def m(log); [1, 2].each_with_index { |x, i| begin; return :returned if i == 1; ensure; log << i; end }; ensure; log << :method; end; log = []; [m(log), log]",
     "[:returned, [0, 1, :method]]"},
    {"each_with_index_receiver_changed_during_the_pass",
     "a = [1, 2, 3, 4]; s1 = []; a.each_with_index { |x, i| a.pop if i == 0; s1 << [x, i] }; b = [1, 2, 3]; s2 = []; b.each_with_index { |x, i| b << x + 10 if i < 2; s2 << [x, i] }; c = [1, 2, 3, 4, 5]; s3 = []; c.each_with_index { |x, i| c.shift if i == 1; s3 << [x, i] }; d = [1, 2, 3]; s4 = []; d.each_with_index { |x, i| d.clear if i == 1; s4 << [x, i] }; e = [1, 2, 3]; e.each_with_index { |x, i| e[i + 1] = :new if i == 0 }; [s1, a, s2, b, s3, c, s4, d, e]",
     "[[[1, 0], [2, 1], [3, 2]], [1, 2, 3], [[1, 0], [2, 1], [3, 2], [11, 3], [12, 4]], [1, 2, 3, 11, 12], [[1, 0], [2, 1], [4, 2], [5, 3]], [2, 3, 4, 5], [[1, 0], [2, 1]], [], [1, :new, 3]]"},
    {"each_with_index_without_a_block",
     "a = [5, 6, 7]; e = a.each_with_index; f = a.each_with_index; s = e.size; a << 8; [e.inspect, s, f.size, e.to_a, e.next, e.next, a.each_with_index.map { |x, i| x * i }, a.each_with_index.select { |x, i| i % 2 == 1 }]",
     "[\"#<Enumerator: [5, 6, 7, 8]:each_with_index>\", 3, 4, [[5, 0], [6, 1], [7, 2], [8, 3]], [5, 0], [6, 1], [0, 6, 14, 24], [[6, 1], [8, 3]]]"},
    {"each_with_index_fiber_yield_inside_the_block",
     "f = Fiber.new { r = [5, 6].each_with_index { |x, i| Fiber.yield([x, i]) }; [:done, r] }; [f.resume, f.resume, f.resume, f.alive?]",
     "[[5, 0], [6, 1], [:done, [5, 6]], false]"},
    {"each_with_index_fiber_yield_from_the_root_fiber_raises",
     "begin; [1].each_with_index { |x, i| Fiber.yield }; rescue FiberError => e; e.class; end",
     "FiberError"},
    {"each_with_index_argument_is_refused",
     "begin; [1].each_with_index(1) { }; rescue ArgumentError => e; e.class; end",
     "ArgumentError"},
    {"each_with_index_subclass_redefined_and_prepended_each",
     "class OddList < Array; def each; yield :from_each; self; end; end; r = []; OddList[1, 2].each_with_index { |x, i| r << [x, i] }; class Array; alias_method :own_each, :each; def each; yield :redefined; self; end; end; [1, 2].each_with_index { |x, i| r << [x, i] }; class Array; alias_method :each, :own_each; end; [3, 4].each_with_index { |x, i| r << [x, i] }; m = Module.new { def each; yield :prepended; self; end }; Array.prepend(m); [1, 2].each_with_index { |x, i| r << [x, i] }; r",
     "[[:from_each, 0], [:redefined, 0], [3, 0], [4, 1], [:prepended, 0]]"},
    {"each_with_index_over_a_subclass_reads_the_elements_directly",
     "class Shadowed < Array; def [](i); 99; end; def length; 1; end; def size; 1; end; end; r = []; Shadowed[1, 2, 3].each_with_index { |x, i| r << [x, i] }; r",
     "[[1, 0], [2, 1], [3, 2]]"},
    {"each_with_index_other_enumerables_are_unchanged",
     "r = []; (1..3).each_with_index { |x, i| r << [x, i] }; {a: 1}.each_with_index { |(k, v), i| r << [k, v, i] }; {a: 1}.each_with_index { |kv, i| r << [kv, i] }; [1, 2].each.each_with_index { |x, i| r << [x, i] }; r",
     "[[1, 0], [2, 1], [3, 2], [:a, 1, 0], [[:a, 1], 0], [1, 0], [2, 1]]"},
    {"each_with_index_elements_kept_from_the_collector",
     "xs = (1..3000).map { |i| [i] }; n = 0; xs.each_with_index { |x, i| xs[i] = nil; x = nil; GC.start if i % 500 == 0; n += i }; ys = (1..2000).map { |i| \"s#{i}\" }; t = 0; ys.each_with_index { |x, i| ys.clear if i == 0; GC.start; t += 1 }; [n, xs.compact.size, t]",
     "[4498500, 0, 1]"},
};

// A state for each row is needed here: the row of a redefined each ends with a module still
// prepended to Array, which would change what later rows see. In the collector's row 4498500 is 0
// + 1 + ... + 2999, so each index was given once though the block cleared its own slot first; the
// last figure is 1 because ys is emptied in the first pass and the length, read again, ends the
// loop.
SIEVE_SNIPPET_TABLE_BEFORE_AND_AFTER_FIBERS_UNLESS(ArrayEachWithIndex, each_with_index_cases, on_a_system_library);

// inject and reduce with a block, with and without an initial value; the
// empty receiver and one element (the block never called); the Symbol
// forms, which the Ruby method serves; the memo kept from the collector
// while the block lets go of it.
const snippet_case inject_cases[] = {
    {"inject_and_reduce_with_a_block",
     "a = [1, 2, 3, 4]; [a.inject { |s, x| s + x }, a.reduce { |s, x| s * 10 + x }, a.inject(100) { |s, x| s - x }, a.reduce([]) { |s, x| s << x * 2 }, [\"a\", \"b\"].inject { |s, x| s + x }]",
     "[10, 1234, 90, [2, 4, 6, 8], \"ab\"]"},
    {"inject_on_an_empty_array_and_one_element",
     "calls = 0; [[].inject { calls += 1 }, [].reduce(:init) { calls += 1 }, [7].inject { calls += 1 }, [7].reduce(2) { |s, x| calls += 1; s * x }, [nil].inject { calls += 1 }, calls]",
     "[nil, :init, 7, 14, nil, 1]"},
    {"inject_memo_and_element_given_to_the_block",
     "seen = []; r = [1, 2, 3].inject(:m) { |s, x| seen << [s, x]; x }; seen2 = []; r2 = [1, 2, 3].inject { |s, x| seen2 << [s, x]; s + x }; [r, seen, r2, seen2]",
     "[3, [[:m, 1], [1, 2], [2, 3]], 6, [[1, 2], [3, 3]]]"},
    {"inject_with_a_symbol",
     "a = [1, 2, 3, 4]; [a.inject(:+), a.reduce(10, :*), a.inject(:+) { |s, x| :block }, [].inject(:+), [[1], [2]].inject(:+)]",
     "[10, 240, :block, nil, [1, 2]]"},
    {"inject_block_parameters",
     "a = [[1, 2], [3, 4], [5, 6]]; [a.inject { |s| s }, a.inject([]) { |*x| x }, a.inject(0) { |s, (p, q)| s + p * q }, a.inject { |s, x, y| [s, x, y] }, [1, 2].inject(&->(s, x) { s + x }), (begin; [1, 2].inject(&->(s) { s }); rescue ArgumentError => e; [e.class, e.message]; end), (begin; [1].reduce(0, &->(s) { s }); rescue ArgumentError => e; e.class; end)]",
     "[[1, 2], [[[[], [1, 2]], [3, 4]], [5, 6]], 44, [[[1, 2], [3, 4], nil], [5, 6], nil], 3, [ArgumentError, \"wrong number of arguments (given 2, expected 1)\"], ArgumentError]"},
    {"inject_next_break_redo",
     "redone = false; [[1, 2, 3].inject { |s, x| next s if x == 2; s + x }, [1, 2, 3].inject(0) { |s, x| break [:br, s, x] if x == 2; s + x }, [1, 2, 3].inject(0) { |s, x| if x == 2 && !redone; redone = true; s += 100; redo; end; s + x }, [1, 2, 3].inject(0) { |s, x| next }]",
     "[4, [:br, 1, 2], 106, nil]"},
    {"inject_raise_and_return",
     "def m; [1, 2, 3].inject { |s, x| return [:returned, s, x] if x == 3; s + x }; :fell_through; end; e = begin; [1, 2, 3].reduce(0) { |s, x| raise IndexError, \"at #{s}\" if x == 3; s + x }; rescue IndexError => e; e; end; [m, e.class, e.message]",
     "[[:returned, 3, 3], IndexError, \"at 3\"]"},
    {"inject_receiver_changed_during_the_pass",
     "a = [1, 2, 3, 4]; r1 = a.inject { |s, x| a.pop if x == 2; s + x }; b = [1, 2, 3]; r2 = b.inject(0) { |s, x| b << 10 if x == 1; s + x }; c = [1, 2, 3, 4]; r3 = c.inject([]) { |s, x| c.shift if x == 1; s << x }; d = [1, 2, 3]; r4 = d.inject { |s, x| d.clear; s + x }; [r1, a, r2, b, r3, c, r4, d]",
     "[6, [1, 2, 3], 16, [1, 2, 3, 10], [1, 3, 4], [2, 3, 4], 3, []]"},
    {"inject_memo_kept_from_the_collector",
     "r = (1..3000).to_a.inject(\"\") { |s, x| t = s + (x % 10).to_s; s = nil; GC.start if x % 500 == 0; t }; xs = (1..2000).map { |i| [i] }; q = xs.inject([]) { |s, x| xs.clear; GC.start if s.size % 100 == 0; s + x }; [r.size, r[-10, 10], q]",
     "[3000, \"1234567890\", [1]]"},
    {"inject_fiber_yield_inside_the_block",
     "f = Fiber.new { [1, 2, 3].inject { |s, x| Fiber.yield([s, x]) } }; g = Fiber.new { [1, 2].reduce(10) { |s, x| Fiber.yield(s) + x } }; [f.resume, f.resume(:a), f.resume(:b), f.alive?, g.resume, g.resume(5), g.resume(7), g.alive?]",
     "[[1, 2], [:a, 3], :b, false, 10, 6, 9, false]"},
    {"inject_fiber_yield_from_the_root_fiber_raises",
     "[(begin; [1, 2].inject { Fiber.yield }; rescue FiberError => e; e.class; end), (begin; [1].reduce(0) { Fiber.yield }; rescue FiberError => e; e.class; end)]",
     "[FiberError, FiberError]"},
    {"inject_too_many_arguments",
     "begin; [1].inject(1, :+, 2) { }; rescue ArgumentError => e; e.class; end",
     "ArgumentError"},
    {"inject_subclass_redefined_and_prepended_each",
     "class OddList < Array; def each; yield 5; yield 6; self; end; end; r = [OddList[1, 2].inject { |s, x| s * x }]; class Array; alias_method :own_each, :each; def each; yield 10; self; end; end; r << [1, 2].inject(1) { |s, x| s + x }; class Array; alias_method :each, :own_each; end; r << [3, 4].inject { |s, x| s + x }; m = Module.new { def each; yield 7; self; end }; Array.prepend(m); r << [1, 2].reduce(1) { |s, x| s + x }; r",
     "[30, 11, 7, 8]"},
    {"inject_other_enumerables_are_unchanged",
     "[(1..4).inject { |s, x| s + x }, (1..4).reduce(:*), {a: 1, b: 2}.inject(0) { |s, (k, v)| s + v }, [1, 2, 3].each.inject { |s, x| s * x }]",
     "[10, 24, 3, 6]"},
};

// Indexes move on by one whatever the block does to the receiver: with c = [1, 2, 3, 4] and a
// shift at the first element, index 1 of [2, 3, 4] is 3, so 2 is passed over and the memo is [1,
// 3, 4]. In the redo row the memo changed by the block stays for the repeated pass: 0 + 1 = 1,
// then 1 + 100 = 101, then 101 + 2 = 103, and 103 + 3 = 106.
SIEVE_SNIPPET_TABLE_BEFORE_AND_AFTER_FIBERS_UNLESS(ArrayInject, inject_cases, on_a_system_library);

// each_with_object, and what Ruby code can see of the gem.
const snippet_case each_with_object_cases[] = {
    {"each_with_object_gives_each_element_and_the_object",
     "m = []; r = [1, 2, 3].each_with_object(m) { |x, o| o << x * 2 }; [r, r.equal?(m), [].each_with_object(:o) { raise }, [[1, 2]].each_with_object([]) { |(p, q), o| o << q }, [1, 2].each_with_object([]) { |*x| x[1] << x[0] }, [1, 2].each_with_object(0) { |x| }]",
     "[[2, 4, 6], true, :o, [2], [1, 2], 0]"},
    {"each_with_object_without_a_block",
     "a = [1, 2]; e = a.each_with_object([]); [e.size, e.to_a, e.each { |x, o| o << x }, (begin; a.each_with_object; rescue ArgumentError => e; e.class; end)]",
     "[2, [[1, [1, 2]], [2, [1, 2]]], [1, 2], ArgumentError]"},
    {"each_with_object_next_break_raise_and_lambdas",
     "[[1, 2, 3].each_with_object([]) { |x, o| next if x == 2; o << x }, [1, 2, 3].each_with_object([]) { |x, o| break [:br, o] if x == 2; o << x }, (begin; [1, 2].each_with_object(1) { |x, o| raise IndexError if x == 2 }; rescue IndexError; :raised; end), [1, 2].each_with_object([], &->(x, o) { o << x }), (begin; [1].each_with_object([], &->(x) { }); rescue ArgumentError => e; e.class; end)]",
     "[[1, 3], [:br, [1]], :raised, [1, 2], ArgumentError]"},
    {"each_with_object_receiver_changed_and_fibers",
     "a = [1, 2, 3]; r = a.each_with_object([]) { |x, o| a << 9 if x == 1; a.pop if x == 2; o << x }; f = Fiber.new { [4, 5].each_with_object([]) { |x, o| o << Fiber.yield(x) } }; [r, a, f.resume, f.resume(:a), f.resume(:b)]",
     "[[1, 2, 3], [1, 2, 3], 4, 5, [:a, :b]]"},
    {"methods_stay_enumerables",
     "[[].method(:each_with_index).owner, [].method(:inject).owner, [].method(:reduce).owner, [].method(:each_with_object).owner, Array.instance_methods(false).include?(:inject), Enumerable.instance_variables, Array.instance_variables]",
     "[Enumerable, Enumerable, Enumerable, Enumerable, false, [], []]"},
};

SIEVE_SNIPPET_TABLE_BEFORE_AND_AFTER_FIBERS_UNLESS(ArrayEachWithObject, each_with_object_cases, on_a_system_library);

// The blocks in C, as CRuby's
//   $c_block = proc { |a, b| $pairs << [a, b]; a * 10 + b }
//   $c_block_raising = proc { |a, b| $pairs << [a, b]; raise ArgumentError, "at #{a}" if a == 3; nil }
// each called by mrb_block_loop's own loop, with no VM under it.
mrb_value logged_pair(mrb_state* mrb, bool raising) {
    // Shared body of the two C blocks. It logs its pair first and only then raises or computes, so
    // $pairs also holds the call that raised: c_block_raising expects [3, 2] as its last pair and
    // nothing of the element 4.
    mrb_value a, b;
    // "oo" asks for exactly two arguments of whatever type, and mrb_get_args raises ArgumentError
    // for another number. A pass that gave the block a single value would therefore end here,
    // before anything is logged.
    mrb_get_args(mrb, "oo", &a, &b);
    // $pairs must already hold an Array, since mrb_ary_push does not check what it is given; the
    // rows and called_from_c set it to [] before a block can run.
    mrb_ary_push(mrb, mrb_gv_get(mrb, mrb_intern_lit(mrb, "$pairs")), mrb_assoc_new(mrb, a, b));
    if (raising) {
        // The class is the one mrb_get_args raises for a wrong number of arguments, so the message
        // "at 3" is what tells the two apart in the row that reads e.message. The type is tested
        // first because mrb_integer may only be used on an integer.
        if (mrb_integer_p(a) && mrb_integer(a) == 3) mrb_raise(mrb, mrb_class_get(mrb, "ArgumentError"), "at 3");
        // The nil is of no consequence to each_with_index, which ignores what its block returns.
        // The reduce row with this block starts from 3 and so raises on its first call, before a
        // nil could become the memo.
        return mrb_nil_value();
    }
    // Values that are not integers are logged all the same and give nil, which keeps mrb_integer
    // below from reading a value of another type.
    if (!mrb_integer_p(a) || !mrb_integer_p(b)) return mrb_nil_value();
    // Not symmetric in a and b, so swapped arguments or a lost memo change the number: inject over
    // [1, 2, 3] gives 1 * 10 + 2 = 12, then 12 * 10 + 3 = 123, and reduce(4) over [1, 2] gives 41,
    // then 412.
    return mrb_int_value(mrb, mrb_integer(a) * 10 + mrb_integer(b));
}

// A function mruby calls has a fixed signature with no room for the raising flag, hence one
// wrapper for each of its values. The second parameter, self, is not needed: the arguments are
// read from the state.
mrb_value c_block(mrb_state* mrb, mrb_value) {
    return logged_pair(mrb, false);
}

mrb_value c_block_raising(mrb_state* mrb, mrb_value) {
    return logged_pair(mrb, true);
}

// Puts both blocks into the state as globals and returns the state's bare pointer, or nullptr when
// there is no state. The caller's state_ptr keeps ownership and must outlive the use of the
// pointer.
mrb_state* state_with_c_blocks(const state_ptr& state) {
    mrb_state* mrb = state.get();
    if (mrb == nullptr) return nullptr;
    // Being a global serves two ends: Ruby code can name the proc, as &$c_block or as the snippet
    // "$c_block", and the collector has a root that keeps it alive for as long as the state lasts.
    mrb_gv_set(mrb, mrb_intern_lit(mrb, "$c_block"), mrb_obj_value(mrb_proc_new_cfunc(mrb, c_block)));
    mrb_gv_set(mrb, mrb_intern_lit(mrb, "$c_block_raising"), mrb_obj_value(mrb_proc_new_cfunc(mrb, c_block_raising)));
    return mrb;
}

// Ruby code passing the blocks in C.
const snippet_case c_block_cases[] = {
    {"c_block_from_ruby_code",
     "$pairs = []; r1 = [5, 6].each_with_index(&$c_block); r2 = [1, 2, 3].inject(&$c_block); r3 = [1, 2].reduce(4, &$c_block); r4 = [7].each_with_object(3, &$c_block); [r1, r2, r3, r4, $pairs]",
     "[[5, 6], 123, 412, 3, [[5, 0], [6, 1], [1, 2], [12, 3], [4, 1], [41, 2], [7, 3]]]"},
    {"c_block_raising",
     "$pairs = []; r = begin; [1, 2, 3, 4].each_with_index(&$c_block_raising); rescue ArgumentError => e; e.message; end; [r, $pairs]",
     "[\"at 3\", [[1, 0], [2, 1], [3, 2]]]"},
};

// A suite apart from the tables above because its rows need $c_block and $c_block_raising in the
// state before the snippet is evaluated.
class ArrayTwoValuesCBlock : public testing::TestWithParam<snippet_case> {};

// Evaluates one row in a new state, so that $pairs and the changes a snippet makes end with it.
// Within a row the log runs on from call to call: c_block_from_ruby_code makes four calls and
// expects their seven pairs in one array.
TEST_P(ArrayTwoValuesCBlock, GivesRubysResult) {
    if (on_a_system_library != nullptr) GTEST_SKIP() << on_a_system_library;
    const state_ptr state{mrb_open()};
    mrb_state* mrb = state_with_c_blocks(state);
    // Stops the test when mrb_open gave no state, since mrb_load_string below would use the
    // pointer.
    ASSERT_NE(mrb, nullptr);
    const mrb_value result = mrb_load_string(mrb, GetParam().ruby);
    // mrb_load_string returns after an uncaught exception too, leaving it in mrb->exc. That is why
    // described gets the state as well as the value, and why nothing else may be evaluated in
    // between.
    EXPECT_EQ(described(mrb, result), GetParam().cruby);
}

INSTANTIATE_TEST_SUITE_P(Semantics, ArrayTwoValuesCBlock, testing::ValuesIn(c_block_cases), row_name());

// The methods called from C (mrb_funcall_with_block, a VM of its own for a
// block in Ruby, none for a block in C) on $a, with CRuby's
// `$pairs = []; [$a.method(*arg, &block), $pairs]`, or the exception raised.
struct from_c_case {
    const char* name;
    // Ruby source, not a value: it is pasted after "$a = ", so it has to be a single expression.
    // The arg and block fields are source too, each evaluated by itself.
    const char* receiver;
    const char* method;
    const char* arg;    // nullptr: none
    const char* block;  // nullptr: $c_block
    // Either the inspected pair of result and log, such as "[123, [[1, 2], [12, 3]]]", or "raised"
    // and the class of the exception, without its message and without the log.
    const char* cruby;
};

// GoogleTest finds this by the argument's namespace and prints the row's name with it, where it
// would otherwise print the bytes of the struct.
void PrintTo(const from_c_case& c, std::ostream* os) {
    *os << c.name;
}

// Builds receiver, block and argument from their sources, makes the call from C with no VM
// running, and returns the outcome as text. A setup that fails is returned as text too, because
// ASSERT macros need a function returning void; neither "no state" nor "the fixture raised" is an
// expected result, so the comparison in the test fails and shows it.
std::string called_from_c(const from_c_case& c) {
    const state_ptr state{mrb_open()};
    mrb_state* mrb = state_with_c_blocks(state);
    if (mrb == nullptr) return "no state";
    // Runs before the block is made or called, since blocks log to $pairs. Holding the receiver in
    // $a keeps it from the collector and lets a block change it during the pass, as the row with
    // $a.pop does.
    const mrb_value receiver = mrb_load_string(mrb, (std::string("$pairs = []; $a = ") + c.receiver).c_str());
    const mrb_value block = mrb_load_string(mrb, c.block ? c.block : "$c_block");
    // A C local is no root for mruby's collector, and evaluating the argument's source allocates,
    // so the block has to be registered before that. Nothing is unregistered: the state is closed
    // when this function returns.
    mrb_gc_register(mrb, block);
    // Without an argument the nil only gives &arg something to point at; the count of 0 in the
    // call keeps it from being passed.
    const mrb_value arg = c.arg ? mrb_load_string(mrb, c.arg) : mrb_nil_value();
    // Matters for the row whose argument is "[]", an object that no global holds while the method
    // runs.
    mrb_gc_register(mrb, arg);
    // Must come before the call: an exception left from making the operands would otherwise be
    // reported as the method's own.
    if (mrb->exc != nullptr) return "the fixture raised";
    // With no VM running beneath it, mrb_funcall_with_block catches a raise itself and returns,
    // leaving the exception in mrb->exc, so the next line can look for it there.
    const mrb_value result =
        mrb_funcall_with_block(mrb, receiver, mrb_intern_cstr(mrb, c.method), c.arg ? 1 : 0, &arg, block);
    if (mrb->exc != nullptr) return described(mrb, result);
    // The log is read only now, after the call has filled it. For each_with_index the result is $a
    // itself, so it shows the block's changes: [1, 2, 3, 4] with a pop at index 0 is reported as
    // [1, 2, 3].
    return described(mrb, mrb_assoc_new(mrb, result, mrb_gv_get(mrb, mrb_intern_lit(mrb, "$pairs"))));
}

class ArrayTwoValuesFromC : public testing::TestWithParam<from_c_case> {};

// Needs no check of the state here, as called_from_c turns that failure into text that cannot
// equal the expected one.
TEST_P(ArrayTwoValuesFromC, GivesRubysResult) {
    if (on_a_system_library != nullptr) GTEST_SKIP() << on_a_system_library;
    EXPECT_EQ(called_from_c(GetParam()), GetParam().cruby);
}

// The rows for an empty receiver and for one element leave the block to $c_block, which logs each
// call, so their empty $pairs shows that it was not called. In the lambda's row, return inside the
// inner each leaves the lambda alone and not reduce: 1 + 2 = 3, then 3 + 3 = 6, and $pairs is
// empty because that lambda logs nothing.
const from_c_case from_c_cases[] = {
    {"each_with_index_ruby_block", "[5, 6]", "each_with_index", nullptr, "proc { |x, i| $pairs << [x, i] }",
     "[[5, 6], [[5, 0], [6, 1]]]"},
    {"each_with_index_ruby_block_changing_the_receiver", "[1, 2, 3, 4]", "each_with_index", nullptr, "proc { |x, i| $a.pop if i == 0; $pairs << [x, i] }",
     "[[1, 2, 3], [[1, 0], [2, 1], [3, 2]]]"},
    {"each_with_index_lambda_of_one_parameter", "[5]", "each_with_index", nullptr, "->(x) { }",
     "raised ArgumentError"},
    {"each_with_index_ruby_block_raising", "[5, 6]", "each_with_index", nullptr, "proc { |x, i| raise IndexError if i == 1 }",
     "raised IndexError"},
    {"each_with_index_ruby_block_yielding_from_the_root_fiber", "[5]", "each_with_index", nullptr, "proc { Fiber.yield }",
     "raised FiberError"},
    {"each_with_index_c_block", "[5, 6]", "each_with_index", nullptr, nullptr,
     "[[5, 6], [[5, 0], [6, 1]]]"},
    {"each_with_index_c_block_raising", "[1, 2, 3, 4]", "each_with_index", nullptr, "$c_block_raising",
     "raised ArgumentError"},
    {"inject_ruby_block", "[1, 2, 3]", "inject", nullptr, "proc { |s, x| $pairs << [s, x]; s * 10 + x }",
     "[123, [[1, 2], [12, 3]]]"},
    {"inject_ruby_block_with_an_initial_value", "[1, 2]", "inject", "4", "proc { |s, x| $pairs << [s, x]; s * 10 + x }",
     "[412, [[4, 1], [41, 2]]]"},
    {"inject_of_an_empty_array", "[]", "inject", nullptr, nullptr,
     "[nil, []]"},
    {"inject_of_one_element", "[7]", "reduce", nullptr, nullptr,
     "[7, []]"},
    {"inject_c_block", "[1, 2, 3]", "inject", nullptr, nullptr,
     "[123, [[1, 2], [12, 3]]]"},
    {"inject_c_block_raising", "[3, 4]", "reduce", nullptr, "$c_block_raising",
     "raised ArgumentError"},
    {"reduce_lambda_returning_from_an_inner_block", "[1, 2, 3]", "reduce", nullptr, "->(s, x) { [0].each { return s + x }; :no }",
     "[6, []]"},
    {"each_with_object_c_block", "[7, 8]", "each_with_object", "3", nullptr,
     "[3, [[7, 3], [8, 3]]]"},
    {"each_with_object_ruby_block", "[7, 8]", "each_with_object", "[]", "proc { |x, o| o << x }",
     "[[7, 8], []]"},
};

// ValuesIn copies the rows, but their fields are pointers, so they must point at text that lives
// as long as the program, as string literals do.
INSTANTIATE_TEST_SUITE_P(Semantics, ArrayTwoValuesFromC, testing::ValuesIn(from_c_cases), row_name());

}  // namespace
}  // namespace sieve::test
