// Array#sum, index and find_index, and Enumerable's min_by, max_by and
// sort_by on Arrays, as Ruby code sees them (mruby-array-reductions), on
// the tuned build: every row is a snippet, evaluated in a state of its own,
// and the text its value inspects to. The texts are CRuby 3.1's (ruby
// --disable-gems); where the project keeps mruby's own answer (min_by(n),
// the size of index's Enumerator), the row says so. Each table runs in a
// fresh state and again after the state has made fibers.
#include <gtest/gtest.h>

#include "support/from_c_table.hpp"
#include "support/ruby_snippet.hpp"
#include "support/snippet_table.hpp"

namespace sieve::test {
namespace {

// The rows are CRuby's answers, which the project's methods in C give; a
// system library has mruby's own methods in Ruby (min_by and max_by by < and
// >, sort_by's message of its [key, index] pairs, sum through each, index
// with its block over an argument).
constexpr const char* on_a_system_library =
    SIEVE_LINKS_TUNED_MRUBY ? nullptr
                            : "a system library has mruby's own sum, index, min_by, max_by and sort_by in Ruby, not the project's";

// Array#sum: its start value, Integers, Rationals and bignums added exactly,
// Floats compensated (infinities and NaN as CRuby has them), anything else by
// +, with and without a block; the block's ways out, the receiver changed
// during the pass (by the block, or by + without one), and that it is Array's
// own. A Float compared with == rather than shown: mruby's inspect gives 15
// digits, and its word-boxed Floats (64-bit) keep 62 of a double's 64 bits,
// so that its 0.1 is not CRuby's and ten of them sum to 0.1 * 10, not 1.0.
const snippet_case sum_cases[] = {
    {"sum_of_the_block_values",
     "[[1, 2, 3].sum { |x| x * 10 }, [1, 2, 3].sum, [].sum, [].sum { raise \"called\" }, [1, 2].sum(100) { |x| -x }, (begin; [1].sum(:init) { |x| x }; rescue NoMethodError, TypeError => e; :refused; end)]",
     "[60, 6, 0, 0, 97, :refused]"},
    {"sum_empty_gives_init_unchanged",
     "o = Object.new; [[].sum(o).equal?(o), [].sum(nil), [].sum(2.5)]",
     "[true, nil, 2.5]"},
    {"sum_mixes_integers_floats_and_bignums",
     "[[1, 2.5, 3].sum { |x| x }, [2**64, 1].sum { |x| x }, [2**62, 2**62].sum { |x| x }, [1.5, 2**64].sum == 2.0**64 + 1.5, [-(2**63), -1].sum { |x| x }, [3, -3].sum(0.0)]",
     "[6.5, 18446744073709551617, 9223372036854775808, true, -9223372036854775809, 0.0]"},
    {"sum_of_integers_and_rationals_exactly",
     "both = ->(a, *i) { [a.sum(*i), a.sum(*i) { |x| x }] }; [both.([1, 2, 3]), both.([2**62, 2**62, 2**62]), both.([4611686018427387903] * 4), both.([-(2**62)] * 5), both.([1, 2], 2**64), both.([2**64, -(2**64), 1]), both.([Rational(1, 3), 1, Rational(1, 3)]), both.([1, 2], Rational(1, 2)), both.([Rational(1, 2), Rational(1, 2)]), both.([1, 2], 0.5), both.([0], 0.5), both.([0], 2**64), both.([1, 2], 0.0)]",
     "[[6, 6], [13835058055282163712, 13835058055282163712], [18446744073709551612, 18446744073709551612], [-23058430092136939520, -23058430092136939520], [18446744073709551619, 18446744073709551619], [1, 1], [(5/3), (5/3)], [(7/2), (7/2)], [(1/1), (1/1)], [3.5, 3.5], [0.5, 0.5], [18446744073709551616, 18446744073709551616], [3.0, 3.0]]"},
    {"sum_start_value_after_the_integers",
     "f = ->(&b) { begin; b.call; rescue TypeError => e; e.class; end }; log = []; o = Object.new; o.define_singleton_method(:+) { |x| log << x; self }; [f.call { [1, 2].sum(o) }, f.call { [1, 2].sum(o) { |x| x } }, f.call { [1].sum(nil) }, f.call { [0].sum(\"\") }, f.call { [0, 0.5].sum(\"\") }, f.call { [1, -1, \"a\"].sum(\"\") { |x| x } }, f.call { [2**64].sum(nil) }, f.call { [Rational(1, 2)].sum(\"\") }, [\"a\", 1].sum(o).equal?(o), [\"b\", 2.5].sum(o) { |x| x }.equal?(o), f.call { [2.5, \"c\"].sum(o) }, log]",
     "[TypeError, TypeError, TypeError, TypeError, TypeError, TypeError, TypeError, TypeError, true, true, TypeError, [\"a\", 1, \"b\", 2.5]]"},
    {"sum_start_value_where_the_first_float_comes",
     "f = ->(&b) { begin; b.call; rescue TypeError, RangeError => e; [e.class, e.message]; end }; o = Object.new; def o.to_f; 2.0; end; g = Object.new; def g.to_f; 2; end; [f.call { [0.5].sum(nil) }, f.call { [0.5].sum(\"\") { |x| x } }, f.call { [0.5].sum(true) }, f.call { [0.5].sum(false) { |x| x } }, f.call { [0.5].sum(:a) }, f.call { [0.5].sum([]) { |x| x } }, [0.5].sum(o), [0.5].sum(o) { |x| x }, f.call { [0.5].sum(g) }, f.call { [0.5, 1].sum(Complex(1, 1)) }[0]]",
     "[[TypeError, \"no implicit conversion to float from nil\"], [TypeError, \"no implicit conversion to float from string\"], [TypeError, \"no implicit conversion to float from true\"], [TypeError, \"no implicit conversion to float from false\"], [TypeError, \"can't convert Symbol into Float\"], [TypeError, \"can't convert Array into Float\"], 2.5, 2.5, [TypeError, \"can't convert Object to Float (Object#to_f gives Integer)\"], RangeError]"},
    {"sum_of_other_values_by_their_plus",
     "[%w[a b c].sum(\"\") { |s| s * 2 }, [[1], [2, 3]].sum([]) { |a| a }, (begin; [1].sum { \"a\" }; rescue TypeError => e; e.class; end), (begin; [\"a\"].sum; rescue TypeError => e; e.class; end)]",
     "[\"aabbcc\", [1, 2, 3], TypeError, TypeError]"},
    {"sum_of_numbers_then_other_values_by_plus",
     "f = ->(&b) { begin; b.call; rescue TypeError => e; e.class; end }; [%w[a b].sum(\"\"), %w[a b].sum(\"\") { |x| x }, [[1], [2]].sum([]), [[1], [2]].sum([]) { |x| x }, f.call { %w[a b].sum }, f.call { [[1], [2]].sum { |x| x } }, f.call { [1, \"a\"].sum(\"\") }, f.call { [\"a\", 1].sum(\"\") }, f.call { [1.5, \"a\"].sum }, f.call { [1, 0.5, nil].sum { |x| x } }, [1e100, 1.0, -1e100, Complex(0, 1)].sum.real, [1e100, 1.0, -1e100, Complex(0, 1)].sum { |x| x }.real, [1, 2].sum(Complex(1, 1)) == Complex(4, 1), [Complex(1, 1), 2].sum { |x| x } == Complex(3, 1)]",
     "[\"ab\", \"ab\", [1, 2], [1, 2], TypeError, TypeError, TypeError, TypeError, TypeError, TypeError, 0.0, 0.0, true, true]"},
    {"sum_plus_that_raises",
     "seen = []; o = Object.new; def o.+(x); raise IndexError, \"no #{x}\"; end; e = begin; %w[a b].sum(o) { |x| seen << x; x }; rescue IndexError => e; e.message; end; g = begin; [1.5, :s, :t].sum { |x| seen << x; x }; rescue NoMethodError, TypeError => g; g.class; end; [e, g, seen]",
     "[\"no a\", TypeError, [\"a\", 1.5, :s]]"},
    {"sum_adds_numbers_itself_and_others_by_plus",
     "class Integer; alias_method :own_plus, :+; def +(o); 1000; end; end; r = [[1, 2].sum, [1, 2.5].sum { |x| x }, [1, 2].sum(0.5), [1, 2**64].sum]; class Integer; alias_method :+, :own_plus; end; class Float; alias_method :own_plus, :+; def +(o); 1000; end; end; r += [[1.5, 2.5].sum, [1, \"a\"].sum(0.5), [1.5, :a].sum { |x| x }]; class Float; alias_method :+, :own_plus; end; r",
     "[3, 3.5, 3.5, 18446744073709551617, 4.0, 1000, 1000]"},
    {"sum_plus_of_a_value_is_called_with_the_total",
     "log = []; k = Class.new { attr_reader :n; def initialize(n, log); @n = n; @log = log; end; def +(o); @log << [@n, o]; self.class.new(@n + (o.is_a?(Integer) ? o : o.n), @log); end }; r = [1, 2, 3].sum(k.new(0, log)) { |x| x * 10 }; [r.n, log]",
     "raised TypeError"},
    {"sum_of_floats_with_a_block",
     "[[0.5, 0.25, 0.125].sum { |x| x } == 7.0 / 8, [1e100, 1.0, -1e100].sum { |x| x }, [0.0/0].sum { |x| x }.nan?, [1.0/0, 1].sum { |x| x }]",
     "[true, 1.0, true, Infinity]"},
    {"sum_of_floats_compensated",
     "both = ->(a, *i) { [a.sum(*i), a.sum(*i) { |x| x }] }; [both.([1e100, 1.0, -1e100]), both.([3, 1e100, 1.0, -1e100]), both.([1e100, 1.0, -1e100], 0.0), both.([Rational(1, 2), 0.25, 1]), both.([0.25, Rational(1, 2), 1]), both.([1, 0.5], Rational(1, 4)), both.([1.0] + [2.0**-53] * 8).map { |s| s == 1.0 + 2.0**-50 }, both.([0.5, 2**64]).map { |s| s == 2.0**64 }]",
     "[[1.0, 1.0], [4.0, 4.0], [1.0, 1.0], [1.75, 1.75], [1.75, 1.75], [1.75, 1.75], [true, true], [true, true]]"},
    {"sum_of_ten_tenths",
     "a = [0.1] * 10; [a.sum == 0.1 * 10, a.sum { |x| x } == 0.1 * 10, a.sum(0.0) { |x| x } == 0.1 * 10, a.sum == a.inject(:+), [0.1, 0.2, 0.3].sum { |x| x } == [0.1, 0.2, 0.3].sum]",
     "[true, true, true, false, true]"},
    {"sum_of_floats_infinities_and_nan",
     "i = Float::INFINITY; both = ->(a) { [a.sum, a.sum { |x| x }] }; [both.([1.0, i, -i]), both.([i, 1.0]), both.([-i, 1]), both.([i, i]), both.([-i, -i]), both.([0.0 / 0, i]), both.([i, 0.0 / 0]), both.([1.0, 0.0 / 0, 1.0]), both.([1e308, 1e308]), both.([i, 1e308, 1e308]), both.([2**1100, 1.0]), both.([1.0, -(2**1100)]), both.([1.0, 2**1100, -(2**1100)])]",
     "[[NaN, NaN], [Infinity, Infinity], [-Infinity, -Infinity], [Infinity, Infinity], [-Infinity, -Infinity], [NaN, NaN], [NaN, NaN], [NaN, NaN], [NaN, NaN], [Infinity, Infinity], [Infinity, Infinity], [-Infinity, -Infinity], [NaN, NaN]]"},
    {"sum_receiver_changed_during_the_pass",
     "a = [1, 2, 3, 4]; b = [1, 2, 3]; c = [1, 2, 3, 4, 5]; [a.sum { |x| a.pop if x == 1; x }, a, b.sum { |x| b << 10 if x == 1; x }, b, c.sum { |x| c.shift; x }]",
     "[6, [1, 2, 3], 16, [1, 2, 3, 10], 9]"},
    {"sum_receiver_changed_by_plus_without_a_block",
     "a = [:a, :b, :c, :d]; seen = []; k = Class.new { def initialize(a, seen); @a = a; @seen = seen; end; def +(o); @seen << o; @a.pop; self; end }; t = k.new(a, seen); [a.sum(t).equal?(t), a, seen]",
     "[true, [:a, :b], [:a, :b]]"},
    {"sum_break_next_redo_and_return",
     "def m; [1, 2, 3].sum { |x| return [:returned, x] if x == 2; x }; :fell_through; end; redone = false; [[1, 2, 3].sum { |x| break :broke if x == 2; x }, [1, 2, 3].sum { |x| next 100 if x == 2; x }, [1, 2].sum { |x| if x == 2 && !redone; redone = true; redo; end; x }, m]",
     "[:broke, 104, 3, [:returned, 2]]"},
    {"sum_raise_from_the_block",
     "seen = []; e = begin; [1, 2, 3].sum { |x| seen << x; raise IndexError, \"at #{x}\" if x == 2; x }; rescue IndexError => e; e.message; end; [e, seen]",
     "[\"at 2\", [1, 2]]"},
    {"sum_state_kept_across_fibers_and_the_collector",
     "f = Fiber.new { [Rational(1, 2), 1, 2**64, -(2**64), 1e100, 1.0, -1e100].sum { |x| Fiber.yield(x) } }; r = f.resume; while f.alive?; GC.start; \"x\" * 40; r = f.resume(r); end; g = Fiber.new { ([0.1] * 10).sum { |x| GC.start; Fiber.yield(x) } }; s = g.resume; s = g.resume(s) while g.alive?; [r, s == ([0.1] * 10).sum]",
     "[2.5, true]"},
    {"sum_is_arrays_own",
     "class OddList < Array; def each; yield 100; self; end; end; [[].method(:sum).owner, OddList[1, 2].sum { |x| x }, OddList[1, 2].sum]",
     "[Array, 3, 3]"},
    {"sum_argument_errors",
     "[(begin; [1].sum(1, 2); rescue ArgumentError => e; e.class; end)]",
     "[ArgumentError]"},
};

SIEVE_SNIPPET_TABLE_BEFORE_AND_AFTER_FIBERS_UNLESS(ArraySum, sum_cases, on_a_system_library);

// min_by and max_by: the element kept (ties give the first), keys of every
// kind and their comparison (CRuby's message where it fails), a count (mruby's
// own method), no block, the receiver changed during the pass, the element
// taken out, the block's ways out.
const snippet_case min_by_max_by_cases[] = {
    {"min_by_and_max_by_give_the_element",
     "w = %w[albatross dog horse]; [w.min_by { |x| x.size }, w.max_by { |x| x.size }, w.min_by(&:itself), w.max_by { |x| x[1] }, [3, 1, 2].min_by { |x| -x }, [1.5, -2.5, 0.5].max_by { |x| x.abs }]",
     "[\"dog\", \"albatross\", \"albatross\", \"dog\", 3, -2.5]"},
    {"min_by_and_max_by_ties_give_the_first",
     "a = [[1, :a], [0, :b], [1, :c], [0, :d]]; [a.min_by { |x| x[0] }, a.max_by { |x| x[0] }, a.min_by { 0 }, a.max_by { 0.0 }, a.max_by { \"s\" }]",
     "[[0, :b], [1, :a], [1, :a], [1, :a], [1, :a]]"},
    {"min_by_and_max_by_of_an_empty_or_single_array",
     "calls = 0; [[].min_by { calls += 1 }, [].max_by { calls += 1 }, [:only].min_by { calls += 1; nil }, [:only].max_by { calls += 1; Object.new }, calls]",
     "[nil, nil, :only, :only, 2]"},
    {"min_by_and_max_by_keys_of_every_kind",
     "[[2**70, 3, 2**64].min_by { |x| x }, [1, 2.5, 2].max_by { |x| x }, %w[b a c].min_by { |x| x }, [[1, 2], [1, 1], [0, 5]].min_by { |x| x }, [:b, :a].max_by { |x| x }, [1, 2, 3].max_by { |x| Rational(x, 2) } ]",
     "[3, 2.5, \"a\", [0, 5], :b, 3]"},
    {"min_by_and_max_by_key_with_its_own_comparison",
     "k = Struct.new(:v) { include Comparable; def <=>(o); v <=> o.v; end }; log = []; l = Struct.new(:v) { define_method(:<=>) { |o| log << [v, o.v]; v <=> o.v } }; [[3, 1, 2].min_by { |x| k.new(x) }, [3, 1, 2].max_by { |x| k.new(x) }, [1, 2, 3].min_by { |x| l.new(x) }, log]",
     "[1, 3, 1, [[2, 1], [3, 1]]]"},
    {"min_by_and_max_by_comparison_results_other_than_integers",
     "k = Struct.new(:v) { def <=>(o); (v - o.v) * 0.5; end }; b = Struct.new(:v) { def <=>(o); (v - o.v) * 2**70; end }; [[3, 1, 2].min_by { |x| k.new(x) }, [3, 1, 2].max_by { |x| b.new(x) }]",
     "[1, 3]"},
    {"min_by_and_max_by_keys_that_do_not_compare",
     "f = ->(&b) { begin; b.call; rescue ArgumentError => e; e.message; end }; [f.call { [1, \"a\"].min_by { |x| x } }, f.call { [\"a\", 1].max_by { |x| x } }, f.call { [1, nil].min_by { |x| x } }, f.call { [Object.new, Object.new].max_by { |x| x } }, f.call { [1.0, 0.0/0].min_by { |x| x } }, f.call { [0.0/0, 1.0].max_by { |x| x } }, f.call { [:a, 1].min_by { |x| x } }, f.call { [1, 2.5].min_by { |x| x == 1 ? \"s\" : x } }, f.call { [2**64, \"s\"].max_by { |x| x } }]",
     "[\"comparison of String with 1 failed\", \"comparison of Integer with String failed\", \"comparison of NilClass with 1 failed\", \"comparison of Object with Object failed\", \"comparison of Float with 1.0 failed\", \"comparison of Float with NaN failed\", \"comparison of Integer with :a failed\", \"comparison of Float with String failed\", \"comparison of String with Integer failed\"]"},
    {"min_by_and_max_by_comparison_raising",
     "k = Struct.new(:v) { def <=>(o); raise IndexError, \"cmp #{v}\" if v == 2; v <=> o.v; end }; seen = []; e = begin; [1, 2, 3].min_by { |x| seen << x; k.new(x) }; rescue IndexError => e; e.message; end; [e, seen]",
     "[\"cmp 2\", [1, 2]]"},
    {"min_by_and_max_by_with_a_count",
     "[[3, 1, 2].min_by(2) { |x| x }, [3, 1, 2].max_by(2) { |x| x }]",
     "[[1, 2], [3, 2]]",
     {{applies::mruby, "raised ArgumentError",
       "mruby's own min_by and max_by, which the count goes on to, take no count"}}},
    {"min_by_and_max_by_without_a_block_give_enumerators",
     "e = [3, 1, 2].min_by; f = [3, 1, 2].max_by; [e.class, e.size, f.size, e.each { |x| -x }, f.with_index { |x, i| i }, e.inspect, [].max_by.size]",
     "[Enumerator, 3, 3, 3, 2, \"#<Enumerator: [3, 1, 2]:min_by>\", 0]"},
    {"min_by_and_max_by_receiver_changed_during_the_pass",
     "a = [5, 4, 3, 2, 1]; b = [3, 2]; c = [1, 2, 3, 4, 5]; [a.min_by { |x| a.pop; x }, a, b.max_by { |x| b << x + 10 if x < 10; x }, b, c.min_by { |x| c.shift; -x }, c]",
     "[3, [5, 4], 13, [3, 2, 13, 12], 5, [4, 5]]"},
    {"min_by_and_max_by_element_taken_out_and_parameter_assigned",
     "a = (1..8).map { |i| \"e#{i}\" }; r = a.max_by { |x| k = x[1].to_i; a.delete(x); x = nil; GC.start; -k }; [r, a.size]",
     "[\"e1\", 4]"},
    {"min_by_and_max_by_break_next_redo_return",
     "def m; [1, 2, 3].min_by { |x| return [:returned, x] if x == 2; x }; :fell_through; end; redone = 0; [[1, 2, 3].max_by { |x| break [:broke, x] if x == 2; x }, [1, 2, 3].max_by { |x| next 10 if x == 2; x }, [1, 2].min_by { |x| if x == 2 && redone < 2; redone += 1; redo; end; -x }, redone, m]",
     "[[:broke, 2], 2, 2, 2, [:returned, 2]]"},
    {"min_by_and_max_by_raise_and_ensure",
     "def m(log); [1, 2].max_by { |x| begin; return x if x == 2; ensure; log << x; end; x }; ensure; log << :m; end; log = []; e = begin; [1, 2].min_by { |x| raise ArgumentError, \"at #{x}\" if x == 2; x }; rescue ArgumentError => e; e.message; end; [m(log), log, e]",
     "[2, [1, 2, :m], \"at 2\"]"},
};

// The failure messages fix the operand order: the new key is the receiver of <=> and the best key
// so far its argument, so keys 3, 1, 2 negated or not never compare the first with itself, and the
// log for 1, 2, 3 is [2, 1] then [3, 1]. A lone element has its block called but its key never
// compared, so a nil key is fine. Only the sign of the result counts, be it a Float or a bignum.
// The length is read again at each step: popping from [5, 4, 3, 2, 1] visits 5, 4 and 3, then
// stops with two left, giving 3.
SIEVE_SNIPPET_TABLE_BEFORE_AND_AFTER_FIBERS_UNLESS(ArrayMinByMaxBy, min_by_max_by_cases, on_a_system_library);

// sort_by: the order of the keys (never of equal keys, which CRuby leaves
// open), keys of every kind and their comparison, the collector during the
// pass and the sort, no block, the receiver changed, the block's ways out.
const snippet_case sort_by_cases[] = {
    {"sort_by_orders_by_the_keys",
     "[%w[ccc a bb].sort_by { |x| x.size }, [3, 1, 2].sort_by { |x| -x }, [0.5, -1.5, 1.0].sort_by { |x| x }, %w[pear fig apple].sort_by(&:itself), [[2, :a], [1, :b]].sort_by { |x| x }, [3, 1, 2].sort_by { |x| [x % 2, x] }]",
     "[[\"a\", \"bb\", \"ccc\"], [3, 2, 1], [-1.5, 0.5, 1.0], [\"apple\", \"fig\", \"pear\"], [[1, :b], [2, :a]], [2, 1, 3]]"},
    {"sort_by_of_an_empty_or_single_array",
     "calls = 0; a = [:only]; r = a.sort_by { calls += 1; Object.new }; [[].sort_by { calls += 1 }, r, r.equal?(a), calls]",
     "[[], [:only], false, 1]"},
    {"sort_by_result_is_a_new_plain_array",
     "class List < Array; end; l = List[3, 1, 2]; r = l.sort_by { |x| x }; a = [2, 1]; s = a.sort_by { |x| x }; [r, r.class, l, s.equal?(a), a, a.frozen?, [1, 2].freeze.sort_by { |x| -x }]",
     "[[1, 2, 3], Array, [3, 1, 2], false, [2, 1], false, [2, 1]]"},
    {"sort_by_many_keys",
     "a = (1..300).map { |i| (i * 7919) % 301 }; r = a.sort_by { |x| -x }; s = a.sort_by { |x| x.to_s }; [r == a.sort.reverse, r.size, s == a.map(&:to_s).sort.map(&:to_i), s.first(3), (1..2000).to_a.reverse.sort_by { |x| x * 1.0 } == (1..2000).to_a]",
     "[true, 300, true, [1, 10, 100], true]"},
    {"sort_by_keys_of_every_kind",
     "[[2**70, 3, -2**64].sort_by { |x| x }, [2, 1.5, 3].sort_by { |x| x }, [[1, 2], [1, 1], [0, 9]].sort_by { |x| x }, [:b, :c, :a].sort_by { |x| x }, [3, 1, 2].sort_by { |x| Rational(x, 3) }]",
     "[[-18446744073709551616, 3, 1180591620717411303424], [1.5, 2, 3], [[0, 9], [1, 1], [1, 2]], [:a, :b, :c], [1, 2, 3]]"},
    {"sort_by_key_with_its_own_comparison",
     "k = Struct.new(:v) { def <=>(o); o.v <=> v; end }; c = Struct.new(:v) { def <=>(o); (v - o.v) * 0.5; end }; [[1, 3, 2].sort_by { |x| k.new(x) }, [3, 1, 2].sort_by { |x| c.new(x) }]",
     "[[3, 2, 1], [1, 2, 3]]"},
    {"sort_by_keys_that_do_not_compare",
     "f = ->(&b) { begin; b.call; rescue ArgumentError => e; e.message; end }; [f.call { [1, \"a\"].sort_by { |x| x } }, f.call { [\"a\", 1].sort_by { |x| x } }, f.call { [nil, 1].sort_by { |x| x } }, f.call { [1.0, 0.0/0].sort_by { |x| x } }, f.call { [Object.new, Object.new].sort_by { |x| x } }]",
     "[\"comparison of Integer with String failed\", \"comparison of String with 1 failed\", \"comparison of NilClass with 1 failed\", \"comparison of Float with NaN failed\", \"comparison of Object with Object failed\"]"},
    {"sort_by_comparison_raising",
     "k = Struct.new(:v) { def <=>(o); raise IndexError, \"cmp\" if v == 2 || o.v == 2; v <=> o.v; end }; [(begin; [1, 2, 3].sort_by { |x| k.new(x) }; rescue IndexError => e; e.message; end), (begin; [3, 1].sort_by { |x| k.new(x) }; rescue IndexError => e; :never; end)]",
     "[\"cmp\", [1, 3]]"},
    {"sort_by_without_a_block_gives_an_enumerator",
     "e = [3, 1, 2].sort_by; [e.class, e.size, e.each { |x| -x }, e.with_index { |x, i| -i }, e.inspect]",
     "[Enumerator, 3, [3, 2, 1], [2, 1, 3], \"#<Enumerator: [3, 1, 2]:sort_by>\"]"},
    {"sort_by_receiver_changed_during_the_pass",
     "a = [5, 4, 3, 2, 1]; b = [3, 2]; c = [1, 2, 3, 4, 5]; [a.sort_by { |x| a.pop; x }, a, b.sort_by { |x| b << x + 10 if x < 10; -x }, b, c.sort_by { |x| c.shift; -x }, c]",
     "[[3, 4, 5], [5, 4], [13, 12, 3, 2], [3, 2, 13, 12], [5, 3, 1], [4, 5]]"},
    {"sort_by_element_taken_out_and_parameter_assigned",
     "a = (1..30).map { |i| \"e#{i}\" }; r = a.sort_by { |x| k = -x[1..].to_i; a.delete(x); x = nil; GC.start; 20.times { \"y\" * 30 }; k }; [r.size, r.first, r.last, a.size]",
     "[15, \"e29\", \"e1\", 15]"},
    {"sort_by_gc_during_a_long_pass_and_sort",
     "k = Struct.new(:v) { def <=>(o); GC.start if v % 97 == 0; v <=> o.v; end }; r = (1..600).map { |i| [(i * 37) % 601] }.sort_by { |x| GC.start if x[0] % 200 == 0; k.new(x[0]) }; [r.size, r.first, r.last, r.each_cons(2).all? { |p, q| p[0] < q[0] }]",
     "[600, [1], [600], true]"},
    {"sort_by_break_next_redo_return",
     "def m; [1, 2, 3].sort_by { |x| return [:returned, x] if x == 2; x }; :fell_through; end; redone = false; [[1, 2, 3].sort_by { |x| break [:broke, x] if x == 2; x }, [1, 2, 3].sort_by { |x| next -10 if x == 2; x }, [1, 2].sort_by { |x| if x == 2 && !redone; redone = true; redo; end; -x }, m]",
     "[[:broke, 2], [2, 1, 3], [2, 1], [:returned, 2]]"},
    {"sort_by_raise_and_ensure",
     "def m(log); [1, 2].sort_by { |x| begin; return x if x == 2; ensure; log << x; end; x }; ensure; log << :m; end; log = []; e = begin; [1, 2].sort_by { |x| raise ArgumentError, \"at #{x}\" if x == 2; x }; rescue ArgumentError => e; e.message; end; [m(log), log, e]",
     "[2, [1, 2, :m], \"at 2\"]"},
    {"sort_by_objectspace_finds_no_keys",
     "n = nil; [3, 1, 2].sort_by { |x| n = 0; ObjectSpace.each_object(Array) { |o| n += 1 if o.include?(:k3) } if x == 2; :\"k#{x}\" }; n",
     "0"},
};

// Here the earlier key is the receiver in the two-element failures, the reverse of min_by, so [1,
// "a"] reports Integer with String. Each element is kept with its key as the block is called, so
// one later removed still appears: shifting [1, 2, 3, 4, 5] visits 1, 3 and 5, whose negated keys
// give [5, 3, 1]. The long rows use multipliers that share no factor with the modulus, so all keys
// differ and the order is fully determined. In the ObjectSpace row 2 comes last, when the key :k3
// has already been made, and n is reset on each call, so 0 means that no visible Array holds it.
SIEVE_SNIPPET_TABLE_BEFORE_AND_AFTER_FIBERS_UNLESS(ArraySortBy, sort_by_cases, on_a_system_library);

// index and find_index with a block: the first index the block is true
// for; an argument (the block left unused, as CRuby does), no block, the
// receiver changed during the pass, the block's ways out, and that they are
// Array's own.
const snippet_case index_cases[] = {
    {"index_and_find_index_with_a_block",
     "a = [5, 6, 7, 6]; [a.index { |x| x == 6 }, a.find_index { |x| x > 6 }, a.index { false }, a.find_index { nil }, [].index { raise \"called\" }, [1, nil].index(&:nil?), [nil, false, 0].index { |x| x }]",
     "[1, 2, nil, nil, nil, 1, 2]"},
    {"index_and_find_index_with_an_argument",
     "a = [1, 2, 3, 2]; calls = 0; [a.index(2), a.find_index(3), a.index(9), a.index(2) { calls += 1; false }, a.find_index(2) { calls += 1; true }, calls, [1.0, 1].index(1), (begin; a.index(1, 2); rescue ArgumentError => e; e.class; end)]",
     "[1, 2, nil, 1, 1, 0, 0, ArgumentError]"},
    {"index_and_find_index_without_a_block",
     "e = [4, 5, 6].index; f = [4, 5, 6].find_index; [e.class, e.inspect, f.inspect, e.each { |x| x == 5 }, f.each { |x| x > 9 }, e.next]",
     "[Enumerator, \"#<Enumerator: [4, 5, 6]:index>\", \"#<Enumerator: [4, 5, 6]:find_index>\", 1, nil, 4]"},
    {"index_and_find_index_enumerator_size",
     "[[4, 5, 6].index.size, [4, 5, 6].find_index.size]",
     "[nil, nil]",
     {{applies::mruby, "[3, 3]",
       "mruby's Enumerator takes its size from the receiver's; CRuby's index has none"}}},
    {"index_and_find_index_receiver_changed_during_the_pass",
     "a = [1, 2, 3, 4]; b = [1, 2]; c = [1, 2, 3, 4, 5]; [a.index { |x| a.pop; x == 3 }, a, b.find_index { |x| b << x + 10 if x < 10; x == 11 }, b, c.index { |x| c.shift; x == 5 }, c]",
     "[nil, [1, 2], 2, [1, 2, 11, 12], 2, [4, 5]]"},
    {"index_and_find_index_break_next_return_raise",
     "def m; [1, 2, 3].index { |x| return [:returned, x] if x == 2; false }; :fell_through; end; [[1, 2, 3].index { |x| break :broke if x == 2; false }, [1, 2, 3].find_index { |x| next true if x == 2; false }, m, (begin; [1, 2].index { |x| raise IndexError, \"at #{x}\" if x == 2; false }; rescue IndexError => e; e.message; end)]",
     "[:broke, 1, [:returned, 2], \"at 2\"]"},
    {"index_and_find_index_are_arrays_own",
     "class OddList < Array; def each; yield 9; self; end; end; [[].method(:index).owner, [].method(:find_index).owner, OddList[1, 2].find_index { |x| x == 2 }, (1..4).find_index { |x| x == 3 }, {a: 1}.find_index { |k, v| v == 1 }, OddList[1, 2].find_index(9)]",
     "[Array, Array, 1, 2, 0, nil]"},
};

// The result is the position the pass had reached, not where the value sits afterwards: shifting
// [1, 2, 3, 4, 5] shows the block 1, 3 and 5, and 5 is found at step 2 although only [4, 5]
// remains. With pop, [1, 2, 3, 4] ends after 1 and 2, so 3 is never tested and the answer is nil.
// Appended elements are visited too: 11 is found at index 2. Truth is Ruby's, so 0 counts as true.
// OddList's each yields 9, yet find_index(9) gives nil, because the stored elements are searched;
// the Range and Hash rows check that receivers other than Arrays still work.
SIEVE_SNIPPET_TABLE_BEFORE_AND_AFTER_FIBERS_UNLESS(ArrayIndex, index_cases, on_a_system_library);

// All five: Fiber.yield in the block, send, super and Enumerator#next; the
// receivers and redefinitions that go on in mruby's own methods; what Ruby
// code can see of the gem; comparisons and + that call Ruby at every depth
// of the call stack, growing the call infos' array and the VM stack under
// the step (the VM reads both again after it).
const snippet_case reduction_cases[] = {
    {"fiber_yield_inside_the_block",
     "f = Fiber.new { [[3, 1, 2].max_by { |x| Fiber.yield(x) }, [1, 2].sum { |x| Fiber.yield(x) }, [2, 1].sort_by { |x| Fiber.yield(x) }, [5, 6].min_by { |x| Fiber.yield(x) }] }; [f.resume, f.resume(1), f.resume(5), f.resume(2), f.resume(10), f.resume(20), f.resume(:b), f.resume(:a), f.resume(3), f.resume(4), f.alive?, Fiber.new { [1, 2, 3].index { |x| Fiber.yield(x) } }.then { |g| [g.resume, g.resume(false), g.resume(true)] }]",
     "[3, 1, 2, 1, 2, 2, 1, 5, 6, [1, 30, [1, 2], 5], false, [1, 2, 1]]"},
    {"fiber_yield_from_the_root_fiber_raises",
     "[(begin; [1].sum { Fiber.yield }; rescue FiberError => e; e.class; end), (begin; [1, 2].min_by { Fiber.yield }; rescue FiberError => e; e.class; end), (begin; [1, 2].sort_by { Fiber.yield }; rescue FiberError => e; e.class; end), (begin; [1, 2].find_index { Fiber.yield }; rescue FiberError => e; e.class; end)]",
     "[FiberError, FiberError, FiberError, FiberError]"},
    {"fiber_resumed_inside_the_block_and_from_send_and_super",
     "g = Fiber.new { Fiber.yield 5; 1 }; class YieldingList < Array; def sort_by; super { |x| Fiber.yield x }; end; end; f = Fiber.new { [[1, 2].send(:max_by) { |x| Fiber.yield x }, YieldingList[3, 4].sort_by] }; [[1, 2].min_by { |x| -g.resume }, f.resume, f.resume(1), f.resume(0), f.resume(9), f.resume(8)]",
     "[1, 1, 2, 3, 4, [1, [4, 3]]]"},
    {"enumerator_next_over_the_methods",
     "e = [3, 1, 2].min_by; s = [1, 2].sort_by; [e.next, e.next, e.next, (begin; e.next; rescue StopIteration; :stop; end), s.next, s.next]",
     "[3, 1, 2, :stop, 1, 2]"},
    {"other_receivers_use_their_each",
     "class OddList < Array; def each; yield 7; yield 3; self; end; end; h = {a: 3, b: 1}; [(1..5).min_by { |x| (x - 3).abs }, (1..4).sort_by { |x| -x }, h.max_by { |k, v| v }, h.sort_by { |k, v| v }, OddList[1, 2].min_by { |x| x }, OddList[1, 2].sort_by { |x| x }, OddList[1, 2].sum { |x| x }, (1..4).sum { |x| x * 2 }]",
     "[3, [4, 3, 2, 1], [:a, 3], [[:b, 1], [:a, 3]], 3, [3, 7], 3, 20]"},
    {"array_each_redefined_or_prepended_is_called",
     "class Array; alias_method :own_each, :each; def each; yield 9; yield 4; self; end; end; r = [[1, 2].min_by { |x| x }, [1, 2].max_by { |x| x }, [1, 2].sort_by { |x| x }, [1, 2].sum { |x| x }]; class Array; alias_method :each, :own_each; end; m = Module.new { def each; yield :p; self; end }; Array.prepend(m); r + [[1, 2].sort_by { |x| x }, [1, 2].max_by { |x| x }]",
     "[4, 9, [4, 9], 3, [:p], :p]"},
    {"no_method_of_the_receiver_is_called",
     "class Loud < Array; %i[length size [] at fetch first to_enum enum_for dup each_with_index each __ary_index ==].each { |m| define_method(m) { |*a| raise \"called #{m}\" } }; end; l = Loud.new([3, 1, 2]); [l.min_by { |x| x }, l.max_by { |x| x }, l.sort_by { |x| x }, l.sum { |x| x }, l.sum, l.index { |x| x == 2 }, l.find_index { |x| x == 1 }]",
     "raised RuntimeError"},
    {"methods_stay_enumerables_and_leave_nothing_to_see",
     "[[].method(:min_by).owner, [].method(:max_by).owner, [].method(:sort_by).owner, [].method(:sum).owner, Array.instance_methods(false).include?(:sort_by), Enumerable.instance_variables, Array.instance_variables]",
     "[Enumerable, Enumerable, Enumerable, Array, false, [], []]"},
    {"method_redefined_or_removed_is_honoured",
     "module Enumerable; alias_method :own_min_by, :min_by; def min_by; :redefined; end; end; r = [[1].min_by { 1 }]; module Enumerable; alias_method :min_by, :own_min_by; end; class Array; def sum(*); :mine; end; end; r + [[2, 1].min_by { |x| x }, [1].sum]",
     "[:redefined, 1, :mine]"},
    {"comparisons_calling_ruby_at_every_depth",
     "k = Struct.new(:v) { def <=>(o); d(6) { v <=> o.v }; end; def +(o); d(6) { self.class.new(v + o.v) }; end; def d(n, &b); n == 0 ? b.call : d(n - 1, &b); end }; deep = ->(n, &b) { n == 0 ? b.call : deep.(n - 1, &b) }; (0..90).map { |n| deep.(n) { [[3, 1, 2].min_by { |x| k.new(x) }, [3, 1, 2].sort_by { |x| k.new(x) }.first, [1, 2].sum(k.new(0)) { |x| k.new(x) }.v] } }.uniq",
     "[[1, 1, 3]]"},
    // each pass in a fiber of its own, whose stack and call infos start
    // small: the first <=> or + of a step, many wide frames deep, moves both
    {"comparisons_growing_the_stack_at_every_depth",
     "k = Struct.new(:v) { def <=>(o); w(12) { v <=> o.v }; end; def +(o); w(12) { self.class.new(v + o.v) }; end; def w(n, &b); a = c = d = e = f = g = h = i = j = l = n; n == 0 ? b.call : w(a - 1, &b); end }; deep = ->(n, &b) { n == 0 ? b.call : deep.(n - 1, &b) }; [-> { [2, 3, 1].min_by { |x| k.new(x) } }, -> { [2, 1, 3].max_by { |x| k.new(x) } }, -> { [3, 1, 2].sort_by { |x| k.new(x) } }, -> { [1, 2, 3].sum(k.new(0)) { |x| k.new(x) }.v }].map { |c| (0..60).map { |n| Fiber.new { deep.(n) { c.() } }.resume }.uniq }",
     "[[1], [3], [[1, 2, 3]], [6]]"},
    {"lambdas_symbols_and_destructuring",
     "[[3, 1, 2].min_by(&->(x) { -x }), [[1, 2], [0, 5]].max_by { |a, b| b }, [[1, 2], [3, 1]].sort_by { |a, b| b }, [[1, 2], [3, 4]].sum { |a, b| a * b }, (begin; [[1, 2]].min_by(&->(a, b) { a }); rescue ArgumentError => e; e.class; end), [1, 2, 3].sum(&:itself), %w[bb a].sort_by(&:size)]",
     "[3, [0, 5], [[3, 1], [1, 2]], 14, ArgumentError, 6, [\"a\", \"bb\"]]"},
    {"nested_calls",
     "[[3, 1, 2].sort_by { |x| [1, 2].sum { |y| y * x } }, [[3, 1], [0, 2]].min_by { |a| a.max_by { |x| x } }]",
     "[[1, 2, 3], [0, 2]]"},
};

// In the fiber rows each value passed to resume becomes the block's result: max_by over 3, 1, 2
// receives the keys 1, 5 and 2 and so keeps 1. An overridden each is followed by min_by, max_by
// and sort_by but not by sum: OddList[1, 2].sum gives 1 + 2 = 3, where its each would give 7 + 3 =
// 10. Rows that alias a core method put it back before the next check; the prepended module stays
// in place, so it comes last in its row. The depth rows end in uniq, so a single entry means that
// all 91, or 61, depths agreed.
SIEVE_SNIPPET_TABLE_BEFORE_AND_AFTER_FIBERS_UNLESS(ArrayReductions, reduction_cases, on_a_system_library);

// The methods called from C (support/from_c_table.hpp); mruby's own methods
// give the same, where the release has them.
const from_c_case from_c_cases[] = {
    {"sum_ruby_block", "sum", "[1, 2, 3, 4]", "proc { |x| x * 10 }", "100",
     {{applies::mruby_3_1, "raised NoMethodError", "mruby 3.1 has no sum"}}},
    {"sum_ruby_block_changing_the_receiver", "sum", "$a = [1, 2, 3, 4, 5]", "proc { |x| $a.pop if x == 1; x }", "10",
     {{applies::mruby_3_1, "raised NoMethodError", "mruby 3.1 has no sum"}}},
    {"sum_lambda_returning_from_an_inner_block", "sum", "[1, 2, 3]", "->(x) { [0].each { return x * 2 }; 0 }", "12",
     {{applies::mruby_3_1, "raised NoMethodError", "mruby 3.1 has no sum"}}},
    {"sum_ruby_block_raising", "sum", "[1, 2]", "proc { |x| raise ArgumentError if x == 2; x }", "raised ArgumentError",
     {{applies::mruby_3_1, "raised NoMethodError", "mruby 3.1 has no sum"}}},
    {"min_by_ruby_block", "min_by", "[3, 1, 2]", "proc { |x| -x }", "3"},
    {"max_by_ruby_block_yielding_from_the_root_fiber", "max_by", "[1]", "proc { Fiber.yield }", "raised FiberError"},
    {"max_by_ruby_block", "max_by", "%w[aa b ccc]", "proc { |x| x.size }", "\"ccc\""},
    {"sort_by_ruby_block", "sort_by", "[3, 1, 2]", "proc { |x| -x }", "[3, 2, 1]"},
    {"sort_by_ruby_block_changing_the_receiver", "sort_by", "$a = [5, 4, 3, 2, 1]", "proc { |x| $a.pop; x }", "[3, 4, 5]",
     {{applies::system_mruby_4, "[nil, 4, 5]", "mruby 4.0's own sort_by, in Ruby, gives nil for an element the block took away"}}},
    {"sort_by_of_a_range", "sort_by", "(1..4)", "proc { |x| -x }", "[4, 3, 2, 1]"},
    {"index_ruby_block_changing_the_receiver", "index", "$a = [1, 2, 3, 4]", "proc { |x| $a.pop; x == 3 }", "nil"},
    {"index_c_block", "index", "[1, 3, 4, 5]", nullptr, "2"},
    {"find_index_ruby_block", "find_index", "[1, 3, 4, 5]", "proc { |x| x > 3 }", "2"},
};

// This table is not given on_a_system_library, so differences between releases are stated row by
// row in the last column. The receiver and the block are separate texts, so a block that changes
// the receiver reaches it through the global $a. Popping 5 when x is 1 leaves 1 + 2 + 3 + 4 = 10.
// The return inside the inner each leaves the lambda, not just the inner block, so the values are
// 2, 4 and 6, making 12 and not 0. The row with [1] and Fiber.yield raises only if the block is
// called even for a single element. A null block text selects a block written in C.
SIEVE_FROM_C_TABLE(ArrayReductionsFromC, from_c_cases);

}  // namespace
}  // namespace sieve::test
