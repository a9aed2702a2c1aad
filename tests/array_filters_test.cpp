// Array#select and #filter, and Enumerable#filter_map and #partition on
// Arrays, as Ruby code sees them (mruby-array-filters), on
// whichever interpreter the suite is built with: every row is a snippet,
// evaluated in a state of its own, and the text its value inspects to. The
// texts are CRuby 3.1's; where a system library gives otherwise (an mruby
// release's fault, or select inherited from Enumerable), the row names which
// and the difference. Each table runs in a fresh state and again after the
// state has made fibers in the ways that innocent code does.
#include <ostream>
#include <string>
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

// break, next, redo, return and raise from the block; no block; fibers; the
// receiver changed, cleared or collected around during the pass (the
// element kept is the one at the block's index once it has returned, as
// CRuby reads it); subclasses, frozen receivers, lambdas, &:sym and Method
// objects; what Ruby code can see of the pass and of the gem.
const snippet_case select_cases[] = {
    {"keeps_elements_whose_block_is_truthy",
     "[1, nil, false, 0, \"\", [], :a].select { |x| x }",
     "[1, 0, \"\", [], :a]"},
    {"filter_is_select",
     "[(1..10).to_a.select { |x| x % 3 == 0 }, (1..10).to_a.filter { |x| x % 3 == 0 }]",
     "[[3, 6, 9], [3, 6, 9]]"},
    {"empty_receiver_never_calls_the_block",
     "calls = 0; [[].select { calls += 1 }, [].filter { calls += 1 }, calls]",
     "[[], [], 0]"},
    {"result_is_a_new_array",
     "a = [1, 2]; r = a.select { true }; [r, r.equal?(a), a]",
     "[[1, 2], false, [1, 2]]"},
    {"next_gives_the_block_value",
     "[1, 2, 3, 4].select { |x| next true if x == 2; x == 4 }",
     "[2, 4]"},
    {"break_ends_the_call_with_its_value",
     "seen = []; r = [1, 2, 3].select { |x| seen << x; break x * 10 if x == 2; true }; [r, seen]",
     "[20, [1, 2]]"},
    {"return_leaves_the_enclosing_method",
     "def m(log); r = [1, 2, 3].filter { |x| log << x; return [:returned, x] if x == 2; true }; [:fell_through, r]; end; log = []; [m(log), log]",
     "[[:returned, 2], [1, 2]]"},
    {"return_runs_ensure_clauses_in_order",
     "def m(log); [1, 2].select { |x| begin; return :returned if x == 2; ensure; log << x; end; true }; ensure; log << :method; end; log = []; [m(log), log]",
     "[:returned, [1, 2, :method]]",
     {{applies::mruby_3_1, "[:returned, [1, 2]]",
       "mruby 3.1 skips the enclosing method's ensure clause when a block returns from it"}}},
    {"next_and_redo",
     "log = []; redone = false; r = [1, 2, 3].select { |x| log << x; if x == 2 && !redone; redone = true; redo; end; begin; next x != 2; ensure; log << :e; end }; [r, log]",
     "[[1, 3], [1, :e, 2, 2, :e, 3, :e]]"},
    {"raise_propagates_after_the_elements_before_it",
     "seen = []; e = begin; [1, 2, 3].select { |x| seen << x; raise ArgumentError, \"at #{x}\" if x == 2; true }; rescue ArgumentError => e; e; end; [e.class, e.message, seen]",
     "[ArgumentError, \"at 2\", [1, 2]]"},
    {"no_block_gives_an_enumerator_of_its_name",
     "[[1, 2].select.inspect, [1, 2].filter.inspect, [1, 2].send(:filter).inspect, [1, 2].method(:select).call.inspect]",
     "[\"#<Enumerator: [1, 2]:select>\", \"#<Enumerator: [1, 2]:filter>\", \"#<Enumerator: [1, 2]:filter>\", \"#<Enumerator: [1, 2]:select>\"]",
     {{applies::enumerable_select, "[\"#<Enumerator: [1, 2]:find_all>\", \"#<Enumerator: [1, 2]:find_all>\", \"#<Enumerator: [1, 2]:find_all>\", \"#<Enumerator: [1, 2]:find_all>\"]",
       "Enumerable#select (stock mruby) is find_all's other name, and names its Enumerator so"}}},
    {"enumerator_next",
     "e = [1, 2, 3].filter; [e.class, e.next, e.next, e.next, (begin; e.next; rescue StopIteration; :stop; end)]",
     "[Enumerator, 1, 2, 3, :stop]"},
    {"enumerator_each_and_with_index",
     "[[1, 2, 3].select.each { |x| x != 2 }, [5, 6, 7].filter.with_index { |x, i| i != 1 }, [5, 6, 7].select.each_with_index { |x, i| i > 0 }]",
     "[[1, 3], [5, 7], [6, 7]]"},
    {"enumerator_size_is_the_receivers_when_asked",
     "a = [1, 2, 3]; e = a.select; f = a.filter; a << 4; [e.size, f.size]",
     "[4, 4]",
     {{applies::mruby_3_1, "raised NoMethodError",
       "mruby 3.1's Enumerator has no size"}}},
    {"fiber_yield_inside_the_block",
     "f = Fiber.new { [1, 2, 3].select { |x| Fiber.yield(x) } }; [f.resume, f.resume(true), f.resume(false), f.resume(nil), f.alive?]",
     "[1, 2, 3, [1], false]"},
    {"fiber_yield_from_the_root_fiber_raises",
     "begin; [1].select { Fiber.yield }; rescue FiberError => e; e.class; end",
     "FiberError"},
    {"fiber_resumed_and_transferred_inside_the_block",
     "g = Fiber.new { Fiber.yield :one; :two }; log = []; t = Fiber.new { log << :in_t; :unused }; [[1, 2].select { |x| (g.resume == :one) }, g.alive?, [1, 2].filter { |x| log << t.transfer if x == 1; true }, log]",
     "[[1], false, [1, 2], [:in_t, :unused]]"},
    {"select_through_send_and_super_in_a_fiber",
     "class YieldingList < Array; def select; super { |x| Fiber.yield x }; end; end; f = Fiber.new { [[1, 2].send(:filter) { |x| Fiber.yield x }, YieldingList[3, 4].select] }; [f.resume, f.resume(true), f.resume(false), f.resume(false), f.resume(true)]",
     "[1, 2, 3, 4, [[1], [4]]]"},
    {"elements_removed_during_the_pass",
     "a = [1, 2, 3, 4, 5, 6]; seen = []; r = a.select { |x| seen << x; a.pop if x == 2; true }; [r, seen, a]",
     "[[1, 2, 3, 4, 5], [1, 2, 3, 4, 5], [1, 2, 3, 4, 5]]"},
    {"receiver_cleared_during_the_pass",
     "a = [1, 2, 3, 4]; r = a.select { |x| a.clear if x == 2; true }; [r, a]",
     "[[1, nil], []]",
     {{applies::enumerable_select, "[[1, 2], []]",
       "Enumerable#select (stock mruby) keeps the element it gave the block"}}},
    {"elements_added_during_the_pass",
     "a = [1, 2, 3]; r = a.select { |x| a << x + 10 if x < 3; x != 12 }; [r, a]",
     "[[1, 2, 3, 11], [1, 2, 3, 11, 12]]"},
    {"shift_during_the_pass_moves_the_rest",
     "a = [1, 2, 3, 4, 5]; r = a.select { |x| a.shift; true }; [r, a]",
     "[[2, 4, nil], [4, 5]]",
     {{applies::enumerable_select, "[[1, 3, 5], [4, 5]]",
       "Enumerable#select (stock mruby) keeps the element it gave the block"}}},
    {"gc_during_the_pass_keeps_removed_elements",
     "a = (1..40).map { |i| \"s\" + i.to_s }; r = a.select { |s| a.shift; GC.start; 50.times { \"x\" * 20 }; !s.end_with?(\"0\") }; [r.size, r.first, r.last, a.size]",
     "[20, \"s2\", \"s40\", 20]",
     {{applies::enumerable_select, "[20, \"s1\", \"s39\", 20]",
       "Enumerable#select (stock mruby) keeps the element it gave the block"}}},
    {"gc_during_a_long_pass",
     "r = (1..3000).map { |i| [i] }.filter { |x| GC.start if x[0] % 500 == 0; x[0] % 2 == 1 }; [r.size, r.first, r.last, r.inject(0) { |s, x| s + x[0] }]",
     "[1500, [1], [2999], 2250000]"},
    {"closures_made_in_the_block_keep_their_own_locals",
     "procs = []; [1, 2, 3].select { |x| y = x * 10; procs << -> { [x, y] }; true }; procs.map(&:call)",
     "[[1, 10], [2, 20], [3, 30]]"},
    {"locals_start_empty_and_parameters_assigned",
     "seen = []; r = [1, 2].select { |x| y = 5 if x == 1; seen << y; x = nil; true }; [r, seen]",
     "[[1, 2], [5, nil]]"},
    {"subclass_gives_a_plain_array",
     "class List < Array; end; r = List[1, 2, 3].filter { |x| x != 2 }; [r, r.class]",
     "[[1, 3], Array]"},
    {"subclass_with_its_own_each",
     "class OddList < Array; def each; yield :from_each; self; end; end; OddList[1, 2].select { true }",
     "[1, 2]",
     {{applies::enumerable_select, "[:from_each]",
       "Enumerable#select (stock mruby) goes through the subclass's each"}}},
    {"frozen_receiver",
     "a = [1, 2, 3].freeze; r = a.select { |x| x != 2 }; [r, r.frozen?, a.frozen?]",
     "[[1, 3], false, true]"},
    {"lambdas_as_the_block",
     "def m; r = [1, 2, 3].select(&->(x) { return x != 2 }); [:fell_through, r]; end; [[1, 2, 3, 4].filter(&->(x) { [0].each { return x > 2 }; :no }), m, (begin; [[1, 2]].select(&->(a, b) { true }); rescue ArgumentError => e; e.class; end)]",
     "[[3, 4], [:fell_through, [1, 3]], ArgumentError]"},
    {"symbol_method_and_destructuring_blocks",
     "[[1, nil, 2].select(&:nil?), [1, 2, 3].filter(&2.method(:==)), [[1, 2], [3, 4], [5]].select { |a, b| b == 4 }, [[1, 2], 3].select { |*a| a.size == 1 }]",
     "[[nil], [2], [[3, 4]], [[1, 2], 3]]"},
    {"break_from_an_orphan_proc",
     "def mk; proc { |x| break x }; end; begin; [1].select(&mk); rescue LocalJumpError => e; e.class; end",
     "LocalJumpError"},
    {"nested_select",
     "[1, 2, 3].select { |x| [1, 2, 3].filter { |y| y != x }.size == 2 && x != 2 }",
     "[1, 3]"},
    {"argument_is_refused",
     "[(begin; [1].select(1) { true }; rescue ArgumentError => e; e.class; end), (begin; [1].filter(1); rescue ArgumentError => e; e.class; end)]",
     "[ArgumentError, ArgumentError]"},
    {"no_method_of_the_receiver_is_called",
     "class Loud < Array; %i[each length size [] at fetch << push concat to_enum enum_for dup slice first].each { |m| define_method(m) { |*a| raise \"called #{m}\" } }; end; l = Loud.new([1, 2, 3]); [l.select { |x| x != 2 }, l.filter.class]",
     "[[1, 3], Enumerator]",
     {{applies::enumerable_select, "raised RuntimeError",
       "Enumerable#select (stock mruby) calls the receiver's each"}}},
    {"array_push_redefined",
     "class Array; alias_method :plain_shovel, :<<; alias_method :plain_push, :push; def <<(x); plain_shovel(:spy); end; def push(*x); plain_push(:spy); end; end; r = [1, 2].select { true }; class Array; alias_method :<<, :plain_shovel; alias_method :push, :plain_push; end; r",
     "[1, 2]",
     {{applies::enumerable_select, "[:spy, :spy]",
       "Enumerable#select (stock mruby) collects with Array#push"}}},
    {"result_frozen_through_objectspace",
     "r = nil; begin; [1, 2, 3].select { |x| ObjectSpace.each_object(Array) { |o| o.freeze if o.size == 1 && o[0] == 1 && !o.frozen? } if x == 2; x != 1 || true }; rescue FrozenError => e; r = e.class; end; r",
     "FrozenError"},
    {"array_has_its_own_select_and_filter",
     "[Array.instance_methods(false).include?(:select), Array.instance_methods(false).include?(:filter), [].method(:select).owner, [].method(:filter).owner]",
     "[true, true, Array, Array]",
     {{applies::enumerable_select, "[false, false, Enumerable, Enumerable]",
       "stock mruby: Array takes select and filter from Enumerable"}}},
    {"method_redefined_or_removed_is_honoured",
     "class Array; alias_method :own_select, :select; def select; :redefined; end; end; r = [[1].select { true }, [1].filter { true }]; class Array; alias_method :select, :own_select; end; r << [1, 2].select { |x| x > 1 }; r",
     "[:redefined, [1], [2]]"},
    {"kept_element_read_after_the_block",
     "a = [1, 2, 3]; r = a.select { |x| a[a.index(x)] = x * 10 if x == 2; true }; [r, a]",
     "[[1, 20, 3], [1, 20, 3]]",
     {{applies::enumerable_select, "[[1, 2, 3], [1, 20, 3]]",
       "Enumerable#select (stock mruby) keeps the element it gave the block"}}},
    {"element_taken_out_and_the_parameter_assigned",
     "a = (1..6).map { |i| \"e#{i}\" }; r = a.select { |x| a.delete_at(0) if x == \"e2\"; x = nil; GC.start; true }; [r, a.size]",
     "[[\"e1\", \"e3\", \"e4\", \"e5\", \"e6\"], 5]",
     {{applies::enumerable_select, "[[\"e1\", \"e2\", \"e4\", \"e5\", \"e6\"], 5]",
       "Enumerable#select (stock mruby) keeps the element it gave the block"}}},
};

// What select keeps is read from the receiver after the block returns, at the index the block was
// called for. Take [1, 2, 3, 4, 5] with a shift in each call. The block gets 1, the receiver
// becomes [2, 3, 4, 5] and slot 0 gives 2. It then gets 3, and slot 1 of [3, 4, 5] gives 4. It
// then gets 5, and slot 2 of [4, 5] is past the end and gives nil. The result is [2, 4, nil]; an
// implementation that saves the block's argument gives [1, 3, 5], the text listed for Enumerable's
// select.
SIEVE_SNIPPET_TABLE(ArraySelect, select_cases);
// The same array of rows serves both tables, so a new row is checked in both conditions and its
// expected text has to hold in both. A row that passes above and fails here points to something
// the fibers left in the state, and not to the filter's own logic. Rows that make fibers
// themselves, such as the one resuming and transferring inside the block, then run on top of those
// made beforehand.
SIEVE_SNIPPET_TABLE_AFTER(ArraySelectAfterFibers, fibers_made, select_cases);

// Enumerable's filter_map and partition: on an Array whose each is Array's
// own, the elements as Array#each gives them (the receiver changed during
// the pass); on another receiver or after each is redefined, through each;
// and the ways out of the block, fibers, and what Ruby code can see.
const snippet_case filter_map_partition_cases[] = {
    {"filter_map_keeps_the_truthy_block_values",
     "[1, 2, 3, 4, nil].filter_map { |x| x && x * 10 if x != 2 }",
     "[10, 30, 40]"},
    {"partition_splits_by_the_block_value",
     "[1, nil, false, 0, \"\", :a].partition { |x| x }",
     "[[1, 0, \"\", :a], [nil, false]]"},
    {"empty_receiver_never_calls_the_block",
     "calls = 0; [[].filter_map { calls += 1 }, [].partition { calls += 1 }, calls]",
     "[[], [[], []], 0]"},
    {"results_are_new_arrays",
     "a = [1, 2]; r = a.filter_map { |x| x }; pr = a.partition { true }; [r, r.equal?(a), pr, pr[0].equal?(a), a]",
     "[[1, 2], false, [[1, 2], []], false, [1, 2]]"},
    {"next_break_and_redo",
     "redone = false; [[1, 2, 3].filter_map { |x| next :n if x == 2; x }, [1, 2, 3].partition { |x| break [:br, x] if x == 2; true }, [1, 2, 3].partition { |x| if x == 2 && !redone; redone = true; redo; end; x == 2 }]",
     "[[1, :n, 3], [:br, 2], [[2], [1, 3]]]"},
    {"return_and_ensure",
     "def m(log); [1, 2].filter_map { |x| begin; return [:returned, x] if x == 2; ensure; log << x; end; x }; end; def n; [1, 2].partition { |x| return [:returned, x] if x == 2; true }; :fell_through; end; log = []; [m(log), log, n]",
     "[[:returned, 2], [1, 2], [:returned, 2]]"},
    {"raise_propagates",
     "seen = []; e = begin; [1, 2, 3].partition { |x| seen << x; raise ArgumentError, \"at #{x}\" if x == 2; true }; rescue ArgumentError => e; e; end; [e.class, e.message, seen, (begin; [1].filter_map { raise IndexError }; rescue IndexError; :rescued; end)]",
     "[ArgumentError, \"at 2\", [1, 2], :rescued]"},
    {"no_block_gives_an_enumerator_of_its_name",
     "[[1, 2].filter_map.inspect, [1, 2].partition.inspect, [1, 2, 3].filter_map.size, [1, 2, 3].partition.size, [5, 6, 7].partition.with_index { |x, i| i == 1 }, [5, 6].filter_map.with_index { |x, i| x * i if i > 0 }]",
     "[\"#<Enumerator: [1, 2]:filter_map>\", \"#<Enumerator: [1, 2]:partition>\", 3, 3, [[6], [5, 7]], [6]]",
     {{applies::mruby_3_1, "raised NoMethodError",
       "mruby 3.1's Enumerator has no size"}}},
    {"enumerator_next",
     "e = [1, 2].partition; [e.next, e.next, (begin; e.next; rescue StopIteration; :stop; end)]",
     "[1, 2, :stop]"},
    {"fiber_yield_inside_the_block",
     "f = Fiber.new { [[1, 2, 3].filter_map { |x| Fiber.yield(x) }, [4, 5].partition { |x| Fiber.yield(x) }] }; [f.resume, f.resume(:a), f.resume(nil), f.resume(:c), f.resume(true), f.resume(false), f.alive?]",
     "[1, 2, 3, 4, 5, [[:a, :c], [[4], [5]]], false]"},
    {"fiber_yield_from_the_root_fiber_raises",
     "[(begin; [1].partition { Fiber.yield }; rescue FiberError => e; e.class; end), (begin; [1].filter_map { Fiber.yield }; rescue FiberError => e; e.class; end)]",
     "[FiberError, FiberError]"},
    {"receiver_changed_during_the_pass",
     "a = [1, 2, 3, 4]; b = [1, 2, 3, 4, 5]; c = [1, 2]; [a.partition { |x| a.pop if x == 1; x % 2 == 1 }, a, b.filter_map { |x| b.shift if x == 1; x * 10 }, b, c.partition { |x| c << x + 2 if x < 3; x > 2 }, c]",
     "[[[1, 3], [2]], [1, 2, 3], [10, 30, 40, 50], [2, 3, 4, 5], [[3, 4], [1, 2]], [1, 2, 3, 4]]"},
    {"element_taken_out_and_the_parameter_assigned",
     "a = (1..6).map { |i| \"e#{i}\" }; r = a.partition { |x| a.clear if x == \"e2\"; x = nil; GC.start; true }; [r, a]",
     "[[[\"e1\", \"e2\"], []], []]"},
    {"gc_during_a_long_pass",
     "xs = (1..3000).map { |i| [i] }; r = xs.partition { |x| GC.start if x[0] % 500 == 0; x[0] % 2 == 0 }; m = xs.filter_map { |x| GC.start if x[0] % 700 == 0; [x[0] * 2] if x[0] % 3 == 0 }; [r.map(&:size), r[0].last, r[1].last, m.size, m.last]",
     "[[1500, 1500], [3000], [2999], 1000, [6000]]"},
    {"lambdas_symbols_and_destructuring",
     "[[1, 2, 3].partition(&->(x) { x > 1 }), [1, nil, 2].filter_map(&:itself), (begin; [[1, 2]].partition(&->(a, b) { true }); rescue ArgumentError => e; e.class; end), [[1, 2], [3]].partition { |a, b| b }, [[1, 2], [3, 4]].filter_map { |a, b| a + b if b > 2 }]",
     "[[[2, 3], [1]], [1, 2], ArgumentError, [[[1, 2]], [[3]]], [7]]"},
    {"subclass_with_its_own_each_is_enumerated_by_it",
     "class OddList < Array; def each; yield :from_each; self; end; end; [OddList[1, 2].filter_map { |x| x }, OddList[1, 2].partition { true }]",
     "[[:from_each], [[:from_each], []]]"},
    {"array_each_redefined_is_called",
     "class Array; alias_method :own_each, :each; def each; yield :redefined; self; end; end; r = [[1, 2].filter_map { |x| x }, [1, 2].partition { true }]; class Array; alias_method :each, :own_each; end; r << [1, 2].partition { |x| x > 1 }; r",
     "[[:redefined], [[:redefined], []], [[2], [1]]]"},
    {"prepended_each_is_called",
     "m = Module.new { def each; yield :prepended; self; end }; class Array; end; Array.prepend(m); [[1, 2].filter_map { |x| x }, [1, 2].partition { true }]",
     "[[:prepended], [[:prepended], []]]"},
    {"subclass_overriding_index_and_length_is_read_directly",
     "class Shadowed < Array; def [](i); 99; end; def length; 1; end; def size; 1; end; end; [Shadowed[1, 2, 3].filter_map { |x| x }, Shadowed[1, 2, 3].partition { |x| x == 2 }]",
     "[[1, 2, 3], [[2], [1, 3]]]",
     {{applies::ruby_array_each, "[[1], [[], [1]]]",
       "Enumerable's filter_map and partition (stock mruby) go through Array#each, in Ruby, which calls [] and length"}}},
    {"other_enumerables_are_unchanged",
     "[(1..6).partition { |x| x % 2 == 1 }, (1..6).filter_map { |x| x * 2 if x > 4 }, {a: 1, b: 2}.partition { |k, v| v > 1 }, {a: 1, b: 2}.filter_map { |k, v| k if v > 1 }, (1..3).each_slice(2).filter_map { |s| s.inject(:+) }]",
     "[[[1, 3, 5], [2, 4, 6]], [10, 12], [[[:b, 2]], [[:a, 1]]], [:b], [3, 3]]"},
    {"methods_stay_enumerables",
     "[[].method(:filter_map).owner, [].method(:partition).owner, Array.instance_methods(false).include?(:partition), Array.instance_methods(false).include?(:filter_map), Enumerable.instance_variables, Array.instance_variables]",
     "[Enumerable, Enumerable, false, false, [], []]"},
    {"objectspace_finds_no_pair_during_partition",
     "seen = nil; r = [1, 2].partition { |x| seen = 0; ObjectSpace.each_object(Array) { |o| seen += 1 if o.size == 2 && o[0].is_a?(Array) && o[1].is_a?(Array) } if x == 2; true }; [r, seen]",
     "[[[1, 2], []], 0]"},
    {"results_frozen_through_objectspace",
     "[(begin; [1, 2, 3].partition { |x| ObjectSpace.each_object(Array) { |o| o.freeze if o.size == 1 && o[0] == 1 && !o.frozen? } if x == 2; true }; rescue FrozenError => e; e.class; end), (begin; [1, 2, 3].filter_map { |x| ObjectSpace.each_object(Array) { |o| o.freeze if o == [:k] && !o.frozen? } if x == 2; :k }; rescue FrozenError => e; e.class; end)]",
     "[FrozenError, FrozenError]"},
    {"argument_is_refused",
     "[(begin; [1].partition(1) { true }; rescue ArgumentError => e; e.class; end), (begin; [1].filter_map(1); rescue ArgumentError => e; e.class; end)]",
     "[ArgumentError, ArgumentError]"},
};

// Here the element given to the block is the one that counts, unlike in select. For [1, 2, 3, 4,
// 5] with a shift at 1, filter_map is given 1, then finds 3 at index 1 of [2, 3, 4, 5], then 4 and
// 5: the result is [10, 30, 40, 50], with 10 from the element already removed. The length is read
// anew as the pass goes: [1, 2] with 3 and 4 pushed by the block gives [[3, 4], [1, 2]]. Sharing
// one loop between select and these two would have to keep this difference.
SIEVE_SNIPPET_TABLE(ArrayFilterMapPartition, filter_map_partition_cases);
// Rows may leave their state altered, so neither table could share a state between rows: the one
// that prepends a module to Array never takes it out again, and each later partition there would
// go through that each. Two other rows limit how results may be held during the pass. ObjectSpace
// must find no array holding two arrays while partition runs, so the pair can't be visible early;
// and a result frozen midway must raise FrozenError at the next element added, so additions have
// to respect the frozen flag.
SIEVE_SNIPPET_TABLE_AFTER(ArrayFilterMapPartitionAfterFibers, fibers_made, filter_map_partition_cases);

// The methods called from C (mrb_funcall_with_block), where no VM can run
// the loop in place: a VM of its own runs a block in Ruby, and a block in C
// is called from C; with what CRuby gives for `receiver.method(&block)`.
struct from_c_case {
    // Also the text PrintTo shows. It starts with the method's name because rows for three methods
    // share one table.
    const char* name;
    // Interned at run time with mrb_intern_cstr, so a misspelt name builds without complaint and
    // shows up as a raised NoMethodError in the result.
    const char* method;
    // Ruby source for the object the method is called on, not necessarily an Array: one row gives
    // a Range. It assigns to $a where the block has to change the receiver, since a global is the
    // one thing the two separately evaluated sources share.
    const char* receiver;
    // Otherwise Ruby source whose value is a proc or lambda. It is loaded apart from the
    // receiver's source, so local variables of one are not visible in the other.
    const char* block;  // nullptr: a block in C, { |x| x % 2 == 0 }
    // The inspected result alone, or "raised" and the class. The receiver is not part of it, since
    // these methods don't change the receiver themselves.
    const char* cruby;
    // Texts expected in place of cruby on particular libraries, each with a condition and a
    // reason. The default is an empty list, which lets most rows end after cruby and still be
    // initialised as aggregates.
    std::vector<difference> differences{};
};

// Picked up by googletest through the namespace of its argument. The short name keeps failure
// output readable, where the default would dump the struct's bytes, addresses included.
void PrintTo(const from_c_case& c, std::ostream* os) {
    *os << c.name;
}

// The block in C for rows without Ruby source. It answers with true or false and never with the
// element, which matters for filter_map, whose results are the block's values: for [1, 2, 3, 4]
// the answers are false, true, false, true, and the two truthy ones are collected as [true, true],
// not [2, 4].
mrb_value even_p(mrb_state* mrb, mrb_value) {
    // Raises ArgumentError unless called with exactly one argument, so a method that passed an
    // index along with the element would fail these rows.
    const mrb_value x = mrb_get_arg1(mrb);
    // The order of the two tests matters: the value is read as an integer after its type is known.
    // Other values, such as nil, count as not even instead of raising.
    return mrb_bool_value(mrb_integer_p(x) && mrb_integer(x) % 2 == 0);
}

// Evaluates the two sources in a state of its own, calls the method with no VM beneath it and
// returns the outcome as text. Unlike the snippet tables it checks the entry from C, where the
// block can't be run inside a VM loop already in progress.
std::string called_from_c(const from_c_case& c) {
    const state_ptr state{mrb_open()};
    // The returned text differs from what any row expects, so failing to open a state is reported
    // as a failed row instead of a null pointer being used.
    if (!state) return "no state";
    mrb_state* mrb = state.get();
    // The value of the source is the receiver, also when the source is an assignment: "$a = [1, 2,
    // 3, 4, 5]" gives the very array that $a names, so a shift through $a in the block changes the
    // object being filtered.
    const mrb_value receiver = mrb_load_string(mrb, c.receiver);
    // Most receivers are bare literals that no Ruby variable holds, so the collector has to be
    // told about them. This comes before the block is made, because parsing and running the
    // block's source allocates and may start a collection.
    mrb_gc_register(mrb, receiver);
    // A new proc is made from the C function for each row that has no source. No global names it,
    // so the registration on the next line is what keeps it reachable.
    const mrb_value block = c.block ? mrb_load_string(mrb, c.block) : mrb_obj_value(mrb_proc_new_cfunc(mrb, even_p));
    // Neither registration is undone, so both objects stay reachable until the state goes, through
    // the call and the description of its result.
    mrb_gc_register(mrb, block);
    // One test covers both sources. It has to stand before the call: a row expecting "raised
    // ArgumentError" must not pass because its own receiver or block failed to load.
    if (mrb->exc != nullptr) return "the fixture raised";
    // The count 0 with a null argument pointer means no positional arguments; the block travels
    // separately as the last parameter. An exception raised in the block ends the call and is left
    // pending in the state.
    const mrb_value result = mrb_funcall_with_block(mrb, receiver, mrb_intern_cstr(mrb, c.method), 0, nullptr, block);
    // One call handles both outcomes: a row whose block raises expects the text "raised
    // ArgumentError" from here, and the others the inspected value. The text is a std::string, so
    // it outlives the state, which goes out of scope on return.
    return described(mrb, result);
}

// No shared members: the state belongs to called_from_c and lasts for one row, so the rows can run
// in any order or alone.
class ArrayFiltersFromC : public testing::TestWithParam<from_c_case> {};

// There is no skip here, since these methods are tested on whichever library is linked; a known
// difference changes the expected text and the row still runs.
TEST_P(ArrayFiltersFromC, GivesRubysResult) {
    // Picks the text for the library in use along with the reason for it. The choice is made
    // before the call, so it can't depend on the result it is compared with.
    const auto [result, why] = expected(GetParam().cruby, GetParam().differences);
    // The reason is streamed after the comparison, so it is printed when a row fails and tells
    // whether CRuby's text or a listed difference was expected.
    EXPECT_EQ(called_from_c(GetParam()), result) << "(" << why << ")";
}

// Two rows use the same receiver and block to show the contrast between methods. The block shifts
// $a at 1 and is true for odd numbers, so it is given 1, 3, 4 and 5. For the call on 1, select
// reads slot 0 of [2, 3, 4, 5] and keeps 2, which gives [2, 3, 5]; partition files the 1 it was
// given, which gives [[1, 3, 5], [4]]. The row of twenty elements collects ten, the even multiples
// of 3 from 6 to 60, so the result has to grow well past a few slots.
const from_c_case from_c_cases[] = {
    {"select_ruby_block", "select", "[1, 2, 3, 4]", "proc { |x| x % 2 == 0 }", "[2, 4]"},
    {"select_ruby_block_changing_the_receiver", "select", "$a = [1, 2, 3, 4, 5]", "proc { |x| $a.shift if x == 1; x % 2 == 1 }", "[2, 3, 5]",
     {{applies::enumerable_select, "[1, 3, 5]", "Enumerable#select (stock mruby) keeps the element it gave the block"}}},
    {"select_ruby_block_raising", "select", "[1, 2]", "proc { |x| raise ArgumentError if x == 2; true }", "raised ArgumentError"},
    {"select_ruby_block_yielding_from_the_root_fiber", "select", "[1]", "proc { Fiber.yield }", "raised FiberError"},
    {"select_lambda_returning_from_an_inner_block", "select", "[1, 2, 3, 4]", "->(x) { [0].each { return x > 2 }; :no }", "[3, 4]"},
    {"select_c_block", "select", "[1, 2, 3, 4]", nullptr, "[2, 4]"},
    {"select_c_block_over_many_elements", "select", "(1..20).map { |i| i * 3 }", nullptr, "[6, 12, 18, 24, 30, 36, 42, 48, 54, 60]"},
    {"select_c_block_on_an_empty_array", "select", "[]", nullptr, "[]"},
    {"filter_map_ruby_block", "filter_map", "[1, 2, 3, 4]", "proc { |x| x * 10 if x % 2 == 0 }", "[20, 40]"},
    {"filter_map_c_block", "filter_map", "[1, 2, 3, 4]", nullptr, "[true, true]"},
    {"partition_ruby_block_changing_the_receiver", "partition", "$a = [1, 2, 3, 4, 5]", "proc { |x| $a.shift if x == 1; x % 2 == 1 }", "[[1, 3, 5], [4]]"},
    {"partition_lambda_returning_from_an_inner_block", "partition", "[1, 2, 3, 4]", "->(x) { [0].each { return x > 2 }; :no }", "[[3, 4], [1, 2]]"},
    {"partition_c_block", "partition", "[1, 2, 3, 4]", nullptr, "[[2, 4], [1, 3]]"},
    {"partition_of_a_range", "partition", "(1..4)", nullptr, "[[2, 4], [1, 3]]"},
};

// ValuesIn copies the rows, vectors of differences included, into googletest's own storage, and
// GetParam refers to that copy. Adding a row to the array is enough to add a test, as long as its
// name is not used by another row of this table.
INSTANTIATE_TEST_SUITE_P(Semantics, ArrayFiltersFromC, testing::ValuesIn(from_c_cases), row_name());

}  // namespace
}  // namespace sieve::test
