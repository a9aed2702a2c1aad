// The loops other than Array's that the project's gem mruby-loop-iterators
// writes in C (Integer#times, upto, downto, Range#each, Hash#each and its
// kin), as Ruby code sees them, on whichever interpreter the suite is built
// with: every row is a snippet, evaluated in a state of its own, and the
// text its value inspects to. The texts are CRuby 3.1's (ruby
// --disable-gems); where mruby gives otherwise (its Hash loops, or a system
// library without the gem), the row names which and the difference.
#include <ostream>
#include <string>
#include <tuple>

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

// The rows are CRuby's answers, which the project's loops in C give; a
// system library runs mruby's own loops in Ruby, with its release's faults
// (no bignums in 3.1, no sizes for times/upto/downto, no end at a NaN bound).
constexpr const char* on_a_system_library =
    SIEVE_LINKS_TUNED_MRUBY ? nullptr
                            : "a system library has mruby's own loops in Ruby, not the project's in C";

// Return values; Enumerators without a block and their sizes; bignum,
// Float, endless and exclusive bounds, and the ends of the 64-bit Integers;
// break, next, redo, return, raise and ensure; lambdas, Symbols and Method
// objects as the block; Fiber.yield inside it; send, Method#call and
// Enumerator#next; the hash changed during the pass.
const snippet_case cases[] = {
    // Integer#times
    {"times_counts_from_zero_and_returns_self",
     "s = []; r = 3.times { |i| s << i }; [r, s]",
     "[3, [0, 1, 2]]"},
    {"times_of_zero_or_less_calls_nothing",
     "c = 0; [0.times { c += 1 }, -2.times { c += 1 }, c]",
     "[0, -2, 0]"},
    {"times_without_a_block_gives_a_sized_enumerator",
     "e = 3.times; [e.class, e.size, e.to_a, e.next, -1.times.size, (2**64).times.size, (-(2**64)).times.size]",
     "[Enumerator, 3, [0, 1, 2], 0, 0, 18446744073709551616, 0]",
     {{applies::system_mruby_3_3_or_later, "[Enumerator, nil, [0, 1, 2], 0, nil, nil, nil]",
      "stock mruby's Enumerator of times has no size (Enumerator#size asks the Integer, which has none)"}}},
    {"times_of_a_bignum",
     "(2**64).times { |i| break i * 10 if i == 3 }",
     "30"},
    {"times_break_next_and_redo",
     "a = 5.times { |i| break i * 10 if i == 2 }; s = []; 4.times { |i| next if i % 2 == 1; s << i }; x = 0; 3.times { |i| x += i; redo if (x += 100) < 200 }; [a, s, x]",
     "[20, [0, 2], 403]"},
    {"times_return_runs_ensure_clauses_in_order",
     "def m(log); 3.times { |i| begin; return i if i == 1; ensure; log << i; end }; :fell_through; ensure; log << :m; end; log = []; [m(log), log]",
     "[1, [0, 1, :m]]"},
    {"times_raise_propagates",
     "s = []; e = begin; 5.times { |i| s << i; raise ArgumentError, \"at #{i}\" if i == 2 }; rescue ArgumentError => e; e; end; [e.message, s]",
     "[\"at 2\", [0, 1, 2]]"},
    {"times_block_parameters",
     "a = []; 2.times { |i, j| a << [i, j] }; b = []; 2.times { |*r| b << r }; c = []; 2.times { |i, k = :d| c << [i, k] }; d = []; 2.times { |i| d << i; i = 10 }; [a, b, c, d]",
     "[[[0, nil], [1, nil]], [[0], [1]], [[0, :d], [1, :d]], [0, 1]]"},
    {"times_lambda_as_the_block",
     "s = []; r = 3.times(&->(i) { s << i; return :ignored }); [r, s, begin; 2.times(&->(a, b) { }); rescue ArgumentError => e; e.class; end]",
     "[3, [0, 1, 2], ArgumentError]"},
    {"times_symbol_and_method_as_the_block",
     "s = []; [3.times(&:to_s), 3.times.map(&:succ), 2.times(&s.method(:push)), s]",
     "[3, [1, 2, 3], 2, [0, 1]]"},
    {"times_closures_keep_their_own_locals",
     "ps = []; 3.times { |i| y = i * 10; ps << -> { [i, y] } }; seen = []; 2.times { |i| z = 5 if i == 0; seen << z }; [ps.map(&:call), seen]",
     "[[[0, 0], [1, 10], [2, 20]], [5, nil]]"},
    {"times_closures_of_the_parameter_alone_keep_their_own",
     "ps = []; 3.times { |i| ps << -> { i } }; ps.map(&:call)",
     "[0, 1, 2]"},
    {"times_fiber_yield_inside_the_block",
     "f = Fiber.new { 3.times { |i| Fiber.yield i }; :done }; [f.resume, f.resume, f.resume, f.resume, f.alive?]",
     "[0, 1, 2, :done, false]"},
    {"times_fiber_yield_from_the_root_fiber_raises",
     "begin; 1.times { Fiber.yield }; rescue FiberError => e; e.class; end",
     "FiberError"},
    {"times_through_send_method_and_enumerator_next",
     "f = Fiber.new { 2.send(:times) { |i| Fiber.yield i } }; m = 3.method(:times); s = []; e = 2.times; [f.resume, f.resume, f.resume, m.call { |i| s << i }, s, e.next, e.next, (begin; e.next; rescue StopIteration; :stop; end)]",
     "[0, 1, 2, 3, [0, 1, 2], 0, 1, :stop]"},
    {"times_in_a_recursion",
     "def d(n); n == 0 ? 0 : 1.times { return d(n - 1) + 1 }; end; d(30)",
     "30"},
    {"times_gc_during_the_pass",
     "a = []; 3000.times { |i| a << \"s#{i}\"; GC.start if i % 700 == 0 }; [a.size, a[0], a[-1]]",
     "[3000, \"s0\", \"s2999\"]"},
    {"times_argument_is_refused",
     "begin; 3.times(1) { }; rescue ArgumentError => e; e.class; end",
     "ArgumentError"},
    // Integer#upto and downto
    {"upto_counts_and_returns_self",
     "s = []; r = 1.upto(3) { |i| s << i }; t = []; q = 3.downto(1) { |i| t << i }; [r, s, q, t, 1.upto(0) { raise }, 0.downto(1) { raise }]",
     "[1, [1, 2, 3], 3, [3, 2, 1], 1, 0]"},
    {"upto_downto_without_a_block_give_sized_enumerators",
     "[1.upto(3).size, 1.upto(3).to_a, 3.upto(1).size, 3.downto(1).size, 3.downto(1).to_a, 1.downto(3).size, 1.upto(2.5).size, 1.upto(0.5).size, 1.upto(Float::INFINITY).size, 5.downto(1.5).size, 3.upto(2**64).size, (2**64).upto(2**64 + 2).size, 1.upto(3).next]",
     "[3, [1, 2, 3], 0, 3, [3, 2, 1], 0, 2, 0, Infinity, 4, 18446744073709551614, 3, 1]",
     {{applies::system_mruby_3_3_or_later, "[nil, [1, 2, 3], nil, nil, [3, 2, 1], nil, nil, nil, nil, nil, nil, nil, 1]",
      "stock mruby's Enumerators of upto and downto have no size (Enumerator#size asks the Integer, which has none)"}}},
    {"upto_downto_with_a_float_bound",
     "s = []; t = []; [1.upto(2.5) { |i| s << i }, s, 5.downto(1.5) { |i| t << i }, t, 1.upto(Float::INFINITY) { |i| break i if i == 4 }, 1.upto(-Float::INFINITY) { raise }, 1.downto(Float::INFINITY) { raise }, 1.upto(1e20) { |i| break i if i == 3 }]",
     "[1, [1, 2], 5, [5, 4, 3, 2], 4, 1, 1, 3]"},
    {"upto_downto_with_a_nan_bound_never_end",
     "s = []; t = []; 1.upto(Float::NAN) { |i| s << i; break if s.size == 3 }; 1.downto(Float::NAN) { |i| t << i; break if t.size == 3 }; u = []; 1.downto(-Float::INFINITY) { |i| u << i; break if u.size == 3 }; [s, t, u]",
     "[[1, 2, 3], [1, 0, -1], [1, 0, -1]]",
     {{applies::system_mruby_3_3_or_later, "[[], [], [1, 0, -1]]",
      "stock mruby's upto and downto count while the Integer is <= (>=) the bound, never so of a NaN"}}},
    {"upto_with_a_float_bound_through_send_method_and_fibers",
     "s = []; f = Fiber.new { 1.upto(2.5) { |i| Fiber.yield i }; 2.downto(0.5).map { |i| Fiber.yield(-i) } }; e = 1.upto(2.5); [1.send(:upto, 2.5) { |i| s << i }, 3.method(:downto).call(1.5) { |i| s << i }, s, f.resume, f.resume, f.resume, f.resume, f.resume, e.next, e.next]",
     "[1, 3, [1, 2, 3, 2], 1, 2, -2, -1, [nil, nil], 1, 2]"},
    {"upto_downto_with_bignums",
     "[1.upto(2**64) { |i| break i if i == 3 }, (2**64).upto(2**64 + 2).to_a, (2**64).downto(2**64 - 2).to_a, (2**64).upto(1) { raise }]",
     "[3, [18446744073709551616, 18446744073709551617, 18446744073709551618], [18446744073709551616, 18446744073709551615, 18446744073709551614], 18446744073709551616]"},
    {"upto_downto_at_the_ends_of_64_bits",
     "s = []; (2**63 - 2).upto(2**63 - 1) { |i| s << i }; t = []; (-2**63 + 1).downto(-2**63) { |i| t << i }; [s, t, (2**63 - 2).upto(2**63).to_a]",
     "[[9223372036854775806, 9223372036854775807], [-9223372036854775807, -9223372036854775808], [9223372036854775806, 9223372036854775807, 9223372036854775808]]"},
    {"upto_with_a_bound_it_cannot_compare",
     "[begin; 1.upto(\"a\") { }; rescue ArgumentError => e; e.class; end, begin; 1.downto(nil) { }; rescue ArgumentError => e; e.class; end, begin; 1.upto { }; rescue ArgumentError => e; e.class; end]",
     "[ArgumentError, ArgumentError, ArgumentError]"},
    {"upto_break_next_return_raise",
     "def m; 1.upto(9) { |i| return i if i == 4 }; :no; end; s = []; 1.upto(5) { |i| next if i % 2 == 0; s << i }; e = begin; 9.downto(1) { |i| raise \"at #{i}\" if i == 7 }; rescue => e; e.message; end; [1.upto(9) { |i| break i * 2 if i == 3 }, m, s, e]",
     "[6, 4, [1, 3, 5], \"at 7\"]"},
    {"upto_fiber_yield_inside_the_block",
     "f = Fiber.new { r = 1.upto(2) { |i| Fiber.yield i }; g = 2.downto(1) { |i| Fiber.yield(-i) }; [r, g] }; [f.resume, f.resume, f.resume, f.resume, f.resume]",
     "[1, 2, -2, -1, [1, 2]]"},
    {"upto_lambda_as_the_block",
     "s = []; [1.upto(3, &->(i) { s << i }), s, begin; 1.upto(2, &->(a, b) { }); rescue ArgumentError => e; e.class; end]",
     "[1, [1, 2, 3], ArgumentError]"},
    // Range#each: Integers in C, any other range as mruby's Ruby method does it
    {"range_each_returns_self",
     "s = []; r = (1..3); t = []; q = (1...3); [r.each { |i| s << i }.equal?(r), s, q.each { |i| t << i }.equal?(q), t]",
     "[true, [1, 2, 3], true, [1, 2]]"},
    {"range_each_empty_or_negative",
     "s = []; (-2..1).each { |i| s << i }; [(3..1).each { raise }, (1...1).each { raise }, s]",
     "[3..1, 1...1, [-2, -1, 0, 1]]"},
    {"range_each_endless",
     "s = []; (1..).each { |i| s << i; break if i == 3 }; [s, (1..nil).each { |i| break i if i > 5 }, (5...).each { |i| break i }]",
     "[[1, 2, 3], 6, 5]"},
    {"range_each_endless_past_64_bits",
     "s = []; ((2**63 - 2)..).each { |i| s << i; break if s.size == 4 }; s",
     "[9223372036854775806, 9223372036854775807, 9223372036854775808, 9223372036854775809]"},
    {"range_each_at_the_ends_of_64_bits",
     "s = []; ((2**63 - 2)..(2**63 - 1)).each { |i| s << i }; t = []; ((-2**63)...(-2**63 + 2)).each { |i| t << i }; [s, t]",
     "[[9223372036854775806, 9223372036854775807], [-9223372036854775808, -9223372036854775807]]"},
    {"range_each_with_a_float_end",
     "s = []; (1..Float::INFINITY).each { |i| s << i; break if i == 3 }; [s, (1..3.5).to_a, (1...3.0).to_a, (1..2.5).each { }]",
     "[[1, 2, 3], [1, 2, 3], [1, 2], 1..2.5]"},
    {"range_each_of_bignums",
     "[((2**64)..(2**64 + 1)).each.to_a, (1..2**64).each { |i| break i if i == 2 }]",
     "[[18446744073709551616, 18446744073709551617], 2]"},
    {"range_each_of_strings",
     "s = []; r = (\"a\"..\"c\").each { |x| s << x }; [r, s, (\"y\"..\"ab\").to_a, (\"a\"...\"c\").to_a, (\"a\"..).each { |x| break x if x == \"c\" }]",
     "[\"a\"..\"c\", [\"a\", \"b\", \"c\"], [], [\"a\", \"b\"], \"c\"]",
     {{applies::mruby, "[\"a\", [\"a\", \"b\", \"c\"], [], [\"a\", \"b\"], \"c\"]",
      "mruby's Range#each of Strings gives String#upto's value, the range's first (the gem leaves such ranges to mruby's Ruby method)"}}},
    {"range_each_of_floats_raises",
     "begin; (1.0..2.0).each { }; rescue TypeError => e; e.class; end",
     "TypeError"},
    {"range_each_of_other_objects_through_send_and_fibers",
     "s = []; f = Fiber.new { (\"a\"..\"b\").each { |x| Fiber.yield x }; (1..2.5).send(:each) { |x| Fiber.yield x }; :done }; [(1..2.5).method(:each).call { |x| s << x }, s, f.resume, f.resume, f.resume, f.resume, f.resume]",
     "[1..2.5, [1, 2], \"a\", \"b\", 1, 2, :done]"},
    {"range_each_without_a_block",
     "e = (1..3).each; [e.class, e.size, e.next, e.to_a, (1...10).each.size, (1..).each.size, (\"a\"..\"c\").each.size]",
     "[Enumerator, 3, 1, [1, 2, 3], 9, Infinity, nil]"},
    {"range_enumerable_methods_over_each",
     "[(1..5).map { |x| x * 2 }, (1..6).select { |x| x % 2 == 0 }, (1..4).inject(:+), (1..3).each_with_index.to_a, (1..3).zip(4..6), (1..3).each_slice(2).to_a, (1..).lazy.map { |x| x * 2 }.first(3)]",
     "[[2, 4, 6, 8, 10], [2, 4, 6], 10, [[1, 0], [2, 1], [3, 2]], [[1, 4], [2, 5], [3, 6]], [[1, 2], [3]], [2, 4, 6]]"},
    {"range_each_break_next_return_raise_ensure",
     "def m(log); (1..5).each { |i| begin; return i if i == 2; ensure; log << i; end }; ensure; log << :m; end; log = []; s = []; (1..4).each { |i| next if i % 2 == 1; s << i }; e = begin; (1..3).each { |i| raise \"at #{i}\" if i == 2 }; rescue => e; e.message; end; [(1..9).each { |i| break i * 3 if i == 3 }, m(log), log, s, e]",
     "[9, 2, [1, 2, :m], [2, 4], \"at 2\"]"},
    {"range_each_fiber_yield_inside_the_block",
     "f = Fiber.new { (1..2).each { |i| Fiber.yield i }; (1..).each { |i| Fiber.yield(-i) } }; [f.resume, f.resume, f.resume, f.resume]",
     "[1, 2, -1, -2]"},
    {"range_each_lambda_and_method_as_the_block",
     "s = []; [(1..3).each(&->(i) { s << i }), s.dup, (1..2).each(&s.method(:push)), s, begin; (1..2).each(&->(a, b) { }); rescue ArgumentError => e; e.class; end]",
     "[1..3, [1, 2, 3], 1..2, [1, 2, 3, 1, 2], ArgumentError]"},
    {"range_subclass_each",
     "class IntRange < Range; end; s = []; [IntRange.new(1, 3).each { |i| s << i }.class, s]",
     "[IntRange, [1, 2, 3]]"},
    // Hash#each, each_pair, each_key, each_value: the pairs as the pass began, as mruby's own
    {"hash_each_yields_pairs_and_returns_self",
     "h = {a: 1, b: 2}; s = []; t = []; [h.each { |k, v| s << [k, v] }.equal?(h), s, h.each_pair { |k, v| t << [v, k] }.equal?(h), t, {}.each { raise }]",
     "[true, [[:a, 1], [:b, 2]], true, [[1, :a], [2, :b]], {}]"},
    {"hash_each_block_parameters",
     "h = {a: [1, 2]}; a = []; h.each { |kv| a << kv }; b = []; h.each { |k, (x, y)| b << [k, x, y] }; c = []; h.each { |*r| c << r }; d = []; h.each { |k, v, w| d << [k, v, w] }; [a, b, c, d]",
     "[[[:a, [1, 2]]], [[:a, 1, 2]], [[[:a, [1, 2]]]], [[:a, [1, 2], nil]]]"},
    {"hash_each_lambda_as_the_block",
     "s = []; [{a: 1}.each(&->(kv) { s << kv }), s, begin; {a: 1}.each(&->(k, v) { }); rescue ArgumentError => e; e.class; end, begin; {a: 1}.each_pair(&->(k, v) { }); rescue ArgumentError => e; e.class; end]",
     "[{:a=>1}, [[:a, 1]], ArgumentError, ArgumentError]"},
    {"hash_each_key_and_each_value",
     "h = {a: 1, b: 2}; k = []; v = []; [h.each_key { |x| k << x }.equal?(h), k, h.each_value { |x| v << x }.equal?(h), v, {}.each_key { raise }, {}.each_value { raise }]",
     "[true, [:a, :b], true, [1, 2], {}, {}]"},
    {"hash_loops_without_a_block",
     "h = {a: 1, b: 2}; e = h.each; [e.class, e.size, e.next, e.to_a, h.each_pair.to_a, h.each_key.to_a, h.each_value.size, h.each_value.to_a]",
     "[Enumerator, 2, [:a, 1], [[:a, 1], [:b, 2]], [[:a, 1], [:b, 2]], [:a, :b], 2, [1, 2]]"},
    {"hash_each_enumerator_size_after_the_hash_grows",
     "h = {a: 1}; e = h.each; h[:b] = 2; e.size",
     "2"},
    {"hash_each_break_next_return_raise",
     "h = {a: 1, b: 2, c: 3}; def m(h); h.each { |k, v| return k if v == 2 }; :no; end; s = []; h.each { |k, v| next if v == 2; s << k }; e = begin; h.each_value { |v| raise \"at #{v}\" if v == 2 }; rescue => e; e.message; end; [h.each { |k, v| break v * 10 if k == :b }, m(h), s, e]",
     "[20, :b, [:a, :c], \"at 2\"]"},
    {"hash_each_fiber_yield_inside_the_block",
     "h = {a: 1, b: 2}; f = Fiber.new { h.each { |k, v| Fiber.yield k }; h.each_value { |v| Fiber.yield v }; :done }; [f.resume, f.resume, f.resume, f.resume, f.resume]",
     "[:a, :b, 1, 2, :done]"},
    {"hash_each_value_changed_by_the_block",
     "h = {a: 1, b: 2}; s = []; h.each { |k, v| s << v; h[:b] = 9 }; s",
     "[1, 9]",
     {{applies::mruby, "[1, 2]",
      "mruby's Hash loops walk the pairs as they were when the loop began (CRuby's see the hash as it is, and raise when a key is added)"}}},
    {"hash_each_key_deleted_by_the_block",
     "h = {a: 1, b: 2, c: 3}; s = []; h.each { |k, v| s << k; h.delete(:b) }; [s, h]",
     "[[:a, :c], {:a=>1, :c=>3}]",
     {{applies::mruby, "[[:a, :b, :c], {:a=>1, :c=>3}]",
      "mruby's Hash loops walk the pairs as they were when the loop began (CRuby's see the hash as it is, and raise when a key is added)"}}},
    {"hash_each_key_added_by_the_block",
     "h = {a: 1, b: 2}; s = []; r = begin; h.each { |k, v| s << k; h[:c] = 3 }; :no_raise; rescue => e; e.class; end; [r, s, h.size]",
     "[RuntimeError, [:a], 2]",
     {{applies::mruby, "[:no_raise, [:a, :b], 3]",
      "mruby's Hash loops walk the pairs as they were when the loop began (CRuby's see the hash as it is, and raise when a key is added)"}}},
    {"hash_each_hash_cleared_by_the_block",
     "h = {a: 1, b: 2}; s = []; h.each { |k, v| s << k; h.clear }; [s, h]",
     "[[:a], {}]",
     {{applies::mruby, "[[:a, :b], {}]",
      "mruby's Hash loops walk the pairs as they were when the loop began (CRuby's see the hash as it is, and raise when a key is added)"}}},
    {"hash_each_gc_during_the_pass",
     "h = {}; 300.times { |i| h[\"k#{i}\"] = \"v#{i}\" }; n = 0; h.each { |k, v| GC.start if n % 100 == 0; n += 1 if k[1..] == v[1..] }; n",
     "300"},
    {"hash_subclass_with_its_own_keys_and_values",
     "class OwnKeys < Hash; def keys; [:x]; end; def values; [:y]; end; def size; 1; end; end; h = OwnKeys.new; h[:a] = 1; s = []; h.each { |k, v| s << [k, v] }; t = []; h.each_key { |k| t << k }; [s, t]",
     "[[[:a, 1]], [:a]]",
     {{applies::system_mruby_3_3_or_later, "[[[:x, :y]], [:x]]",
      "stock mruby's Hash#each and each_key call the receiver's keys, values and size"}}},
    {"hash_each_snapshot_arrays_emptied_through_objectspace",
     "h = {a: 1, b: 2, c: 3}; s = []; h.each { |k, v| s << k; ObjectSpace.each_object(Array) { |o| o.clear if o == [1, 2, 3] || o == [:a, :b, :c] } if k == :a }; s.first",
     ":a"},
    {"hash_each_of_a_frozen_hash",
     "h = {a: 1}.freeze; s = []; [h.each { |k, v| s << k }.frozen?, s, begin; h.each { h[:b] = 2 }; rescue FrozenError => e; e.class; end]",
     "[true, [:a], FrozenError]"},
    // what Ruby code can see of the gem
    {"nothing_kept_is_visible",
     "[Integer.instance_variables, Range.instance_variables, begin; Integer.instance_variable_get(:times); rescue NameError; :refused; end, Integer.instance_methods(false).include?(:times), 3.respond_to?(:times)]",
     "[[], [], :refused, true, true]"},
};

// The last argument is null when the build links the project's own mruby, and otherwise the
// sentence that says why the rows do not apply. To trace one figure of the table, the 403 of
// times_break_next_and_redo: each index is added twice, since the first pass leaves x below 200
// after adding 100 only for i = 0. So i = 0 takes x to 100, is redone and takes it to 200; i = 1
// then adds 101 once, giving 301, and i = 2 adds 102 once, giving 403.
SIEVE_SNIPPET_TABLE_BEFORE_AND_AFTER_FIBERS_UNLESS(LoopIterators, cases, on_a_system_library);

// The loops called from C (mrb_funcall_with_block), where no VM can run the
// loop in place: a VM of its own runs a block in Ruby, a block in C is
// called from C, and what C does not count goes on in mruby's Ruby method;
// with what CRuby gives for `[receiver.method(*args, &block), $seen]`.
struct from_c_case {
    // Kept distinct and to letters, digits and underscores, which is what GoogleTest demands of
    // the names of parameterized tests.
    const char* name;
    // Ruby source, not a value: it is evaluated in the row's own state, so it can be an expression
    // such as "-(2**64) + 2" or "(1..2.5)" that would be awkward to build through the C API.
    const char* receiver;
    // The bare method name, interned as a symbol and not evaluated, so it must hold no receiver,
    // arguments or punctuation of a call.
    const char* method;
    // Ruby source for the one argument a row can pass. A null pointer makes a call with no
    // arguments, which differs from "nil", a call with one argument that is nil.
    const char* argument;  // nullptr: none
    // The source must evaluate to a Proc, so it is written with proc or ->, since bare braces are
    // no expression for a block. The choice matters: a lambda is strict about its argument count,
    // and a return inside it ends just that call of the block.
    const char* block;     // nullptr: a block in C, { |x| $seen << x }
    // Either the inspected pair of the loop's value and $seen, such as "[3, [0, 1, 2]]", or
    // "raised " and the class of the exception, in which case the values seen are not part of the
    // text.
    const char* cruby;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// from_c_case. Without it a row would be printed as the raw bytes of its six pointers, which tell
// a reader nothing and change from run to run.
void PrintTo(const from_c_case& c, std::ostream* os) {
    *os << c.name;
}

// The body of the block in C. A plain C function captures nothing from loop_from_c, so it reaches
// the list of values through the Ruby global, the same one that the procs written in Ruby append
// to; both kinds of row can then be compared in the same form.
mrb_value record(mrb_state* mrb, mrb_value) {
    // Exactly one argument is accepted, and mruby raises ArgumentError for any other count. A loop
    // that called its block with two values, or with none, would thus show in the row's text
    // instead of passing unnoticed.
    const mrb_value x = mrb_get_arg1(mrb);
    // mrb_ary_push takes its target to be an array and does not convert it, so $seen must have
    // been set to one before a block can run.
    mrb_ary_push(mrb, mrb_gv_get(mrb, mrb_intern_lit(mrb, "$seen")), x);
    // The block's value is nil so that it cannot be mistaken for the loop's own: the 3 in "[3, [0,
    // 1, 2]]" has to come from times returning its receiver.
    return mrb_nil_value();
}

// Runs one row and gives its outcome as text. Receiver, argument and block are made first, each
// registered with the collector before the next is evaluated, and then the method is called
// straight from C. For downto_ruby_block the receiver 3 and the argument 1 make the proc append 3,
// 2 and 1, and the answer is "[3, [3, 2, 1]]". Failures come back as text too, so the caller has
// one comparison to make.
std::string loop_from_c(const from_c_case& c) {
    // A new interpreter for each row, so neither $seen nor a pending exception carries over from
    // the row before. What is returned is a std::string, which can outlive the interpreter; an
    // mrb_value could not.
    const state_ptr state{mrb_open()};
    // mrb_open gives null when it cannot set up an interpreter. The text equals no row's expected
    // answer, so the test fails with a readable reason instead of dereferencing null.
    if (!state) return "no state";
    // A borrowed pointer for the C API; state remains the owner, so this one must not be closed.
    mrb_state* mrb = state.get();
    // Set before anything else is evaluated, because both kinds of block append to it. Being a
    // global, the array is also reachable for the collector through the whole call, and needs no
    // registration.
    mrb_load_string(mrb, "$seen = []");
    // The snippet is compiled and run at top level. One that fails leaves its exception in
    // mrb->exc rather than throwing into this function, and that is looked at once the fixture is
    // complete.
    const mrb_value receiver = mrb_load_string(mrb, c.receiver);
    // mruby's collector does not scan the C stack, so a range, hash or bignum held just in this
    // local could be freed while the next snippets run. There is no matching unregister, as the
    // registration ends with the interpreter; for an immediate value such as 3 there is nothing to
    // protect.
    mrb_gc_register(mrb, receiver);
    // The nil is a filler: with no argument the count passed to the call is 0 and the value is not
    // read. Evaluating Ruby source lets a row name Float::NAN as easily as 3.
    const mrb_value argument = c.argument ? mrb_load_string(mrb, c.argument) : mrb_nil_value();
    // A bignum bound such as -(2**64) lives on the heap, and evaluating or allocating the block
    // comes next, which may start a collection.
    mrb_gc_register(mrb, argument);
    // The two forms take different ways through the loops: a proc from Ruby source has bytecode
    // that an interpreter can run, while one made around record has none and must be called as a C
    // function. The proc object from mrb_proc_new_cfunc has to be wrapped as an mrb_value before
    // it can be passed on.
    const mrb_value block = c.block ? mrb_load_string(mrb, c.block) : mrb_obj_value(mrb_proc_new_cfunc(mrb, record));
    // The loop may allocate or call Ruby code many times while it still needs the block, and the
    // proc is otherwise held here by a C local.
    mrb_gc_register(mrb, block);
    // This comes before the call so that an exception from a row's own source is not taken for one
    // from the loop. A row that expects a raise could otherwise pass on a fixture that was broken;
    // this text matches no expected answer.
    if (mrb->exc != nullptr) return "the fixture raised";
    // No Ruby code is running at this point, so the loop has no calling Ruby frame whose VM could
    // take it over. An exception that leaves the loop is caught by mruby at this outermost call
    // and kept in mrb->exc, so control comes back here either way. The address of argument is
    // valid even when the count is 0.
    const mrb_value result =
        mrb_funcall_with_block(mrb, receiver, mrb_intern_cstr(mrb, c.method), c.argument ? 1 : 0, &argument, block);
    // After a raise, result is not the loop's value, so it must not be paired with $seen. The rows
    // that raise still show how far the loop got: the proc of upto_a_nan_raising raises when x is
    // 3, so "raised IndexError" means that 1 and 2 were passed before.
    if (mrb->exc != nullptr) return described(mrb, result);
    // The pair becomes a two-element Ruby array, so one inspected text covers both the value
    // returned and the values passed with their order. $seen is read after the call, when the
    // blocks have filled it, and the text is made while the interpreter is still open.
    return described(mrb, mrb_assoc_new(mrb, result, mrb_gv_get(mrb, mrb_intern_lit(mrb, "$seen"))));
}

// TEST_P needs a class with a parameter to hang on. It holds no state of its own, since
// loop_from_c opens and drops an interpreter for each row.
class LoopIteratorsFromC : public testing::TestWithParam<from_c_case> {};

// Runs once for each row of from_c_cases, with the row as its parameter.
TEST_P(LoopIteratorsFromC, GivesRubysResult) {
    // GTEST_SKIP returns from the test, so no row is run on a system library. The whole suite is
    // left out because from_c_case has one expected text, with no place for another interpreter's
    // answer as snippet_case has. The NaN row shows the need: mruby's own upto ends at once there,
    // so its proc would not get to raise.
    if (on_a_system_library != nullptr) GTEST_SKIP() << on_a_system_library;
    // The left side is a std::string, so this compares the characters and not two pointers.
    EXPECT_EQ(loop_from_c(GetParam()), GetParam().cruby);
}

// The loops without an end of their own (the NaN bound, the endless range) and the one too long to
// finish (2**64 times) have blocks that raise after a few values; without that the suite would
// hang. downto_a_bignum_c_block starts at -(2**64) + 2, so it passes exactly three values, every
// one outside 64 bits. In lambda_returning_from_an_inner_block the return leaves the lambda from
// within each, before :no, and the loop must go on: a return that ended times itself would leave
// $seen at [0].
const from_c_case from_c_cases[] = {
    {"times_ruby_block", "3", "times", nullptr, "proc { |x| $seen << x }", "[3, [0, 1, 2]]"},
    {"times_c_block", "3", "times", nullptr, nullptr, "[3, [0, 1, 2]]"},
    {"upto_c_block", "1", "upto", "3", nullptr, "[1, [1, 2, 3]]"},
    {"downto_ruby_block", "3", "downto", "1", "proc { |x| $seen << x }", "[3, [3, 2, 1]]"},
    {"upto_a_float_in_ruby", "1", "upto", "2.5", "proc { |x| $seen << x }", "[1, [1, 2]]"},
    {"upto_a_float_c_block", "1", "upto", "2.5", nullptr, "[1, [1, 2]]"},
    {"range_each_c_block", "(1..3)", "each", nullptr, nullptr, "[1..3, [1, 2, 3]]"},
    {"range_to_a_float_in_ruby", "(1..2.5)", "each", nullptr, "proc { |x| $seen << x }", "[1..2.5, [1, 2]]"},
    {"upto_a_nan_raising", "1", "upto", "Float::NAN", "proc { |x| $seen << x; raise IndexError if x == 3 }",
     "raised IndexError"},
    {"downto_a_bignum_c_block", "-(2**64) + 2", "downto", "-(2**64)", nullptr,
     "[-18446744073709551614, [-18446744073709551614, -18446744073709551615, -18446744073709551616]]"},
    {"endless_range_raising", "(1..)", "each", nullptr, "proc { |x| $seen << x; raise IndexError if x == 3 }",
     "raised IndexError"},
    {"bignum_times_raising", "2**64", "times", nullptr, "proc { |x| $seen << x; raise IndexError if x == 2 }",
     "raised IndexError"},
    {"hash_each_ruby_block", "{a: 1, b: 2}", "each", nullptr, "proc { |x| $seen << x }",
     "[{:a=>1, :b=>2}, [[:a, 1], [:b, 2]]]"},
    {"hash_each_value_c_block", "{a: 1, b: 2}", "each_value", nullptr, nullptr, "[{:a=>1, :b=>2}, [1, 2]]"},
    {"lambda_returning_from_an_inner_block", "3", "times", nullptr, "->(x) { [0].each { return $seen << x }; :no }",
     "[3, [0, 1, 2]]"},
    {"fiber_yield_from_the_root_fiber", "3", "times", nullptr, "proc { Fiber.yield }", "raised FiberError"},
};

// A TEST_P has no tests until it is instantiated, so a row added to the table is picked up here
// without further code. ValuesIn copies the structs, and the pointers in the copies stay valid
// because they point to string literals. GoogleTest puts Semantics before the suite's name, and
// the last argument supplies the part that tells the rows apart.
INSTANTIATE_TEST_SUITE_P(Semantics, LoopIteratorsFromC, testing::ValuesIn(from_c_cases), row_name());

}  // namespace
}  // namespace sieve::test
