// Comparisons as the conditions of if, unless, ternaries, while, until and
// && and || chains, as Ruby code sees them, on whichever interpreter the
// suite is built with: every kind of operand, comparisons that call Ruby
// methods (Comparable, a redefined ==, method_missing, a Fiber switch inside
// <=>), raise, or are `!=` redefined during a loop, a jump landing on the
// branch, the answer kept past the branch, registers past 255. The tuned
// compiler writes a comparison whose answer only the jump after it reads as
// one instruction that takes the jump too (its fast path for two fixnums);
// anything else must go the comparison's own way and then jump.
#include <ostream>
#include <vector>

#include "support/ruby_snippet.hpp"
#include "support/snippet_table.hpp"

namespace sieve::test {
namespace {

// The rows hold the project's compare-and-branch instructions to CRuby's
// answers; a system library compiles the same code to mruby's own
// comparisons and jumps, with its release's faults (3.1 has no bignums).
constexpr const char* on_a_system_library =
    SIEVE_LINKS_TUNED_MRUBY ? nullptr
                            : "a system library has mruby's own comparisons and jumps, not the project's instructions";

const snippet_case cases[] = {
    {"conditions_on_every_kind_of_operand",
     "r = []; [2, 3, 3.0, 2.5, 2**64, -2**64, 0.0/0].each { |x| y = 3; "
     "r << [(x < y ? 1 : 0), (x <= y ? 1 : 0), (1 if x > y), (1 unless x >= y), (x == y ? 1 : 0), (x != y ? 1 : 0), (x < 3 ? 1 : 0), (x <= 3 ? 1 : 0), (1 if x > 2), (1 unless x >= 3), (x == 3 ? 1 : 0), (x != 3 ? 1 : 0)]; "
     "s = []; s << 1 if x < y; s << 2 unless x <= 3; s << 3 if x == y; s << 4 unless x != 3; "
     "s << 5 if x > 2; s << 6 unless x >= y; r << s }; r",
     "[[1, 1, nil, 1, 0, 1, 1, 1, nil, 1, 0, 1], [1, 6], [0, 1, nil, nil, 1, 0, 0, 1, 1, nil, 1, 0], [3, 4, 5], [0, 1, nil, nil, 1, 0, 0, 1, 1, nil, 1, 0], [3, 4, 5], [1, 1, nil, 1, 0, 1, 1, 1, 1, 1, 0, 1], [1, 5, 6], [0, 0, 1, nil, 0, 1, 0, 0, 1, nil, 0, 1], [2, 5], [1, 1, nil, 1, 0, 1, 1, 1, nil, 1, 0, 1], [1, 6], [0, 0, nil, 1, 0, 1, 0, 0, nil, 1, 0, 1], [2, 6]]"},
    {"loops_on_every_kind_of_operand",
     "r = []; "
     "[[0, 3], [0.5, 3], [0, 2.5], [2**64, 2**64 + 3], [-2**64, -2**64 + 2]].each { |i, n| k = 0; "
     "while i < n; i += 1; k += 1; end; until i <= 0; i -= 1; k += 1; break if k > 9; end; j = 0; "
     "j += 1 while j != 3; j += 1 until j == 5; j += 1 while j <= 6; j += 1 until j > 8; "
     "r << [i, k, j] }; r",
     "[[0, 6, 9], [-0.5, 7, 9], [0, 6, 9], [18446744073709551612, 10, 9], [-18446744073709551614, 2, 9]]"},
    {"conditions_on_objects_of_other_classes",
     "class V; include Comparable; attr_reader :v; def initialize(v) @v = v end; "
     "def <=>(o) v <=> (o.is_a?(V) ? o.v : o) end; end; r = []; a = V.new(1); b = V.new(2); "
     "r << (a < b ? :lt : :ge); r << :le if a <= b; r << :gt unless a > b; "
     "r << (a == V.new(1) ? :eq : :ne); r << (a != b ? :ne : :eq); r << :ge if a >= 1; "
     "i = V.new(0); n = 0; while i < b; i = V.new(i.v + 1); n += 1; end; r << n; "
     "r << (\"a\" < \"b\" ? 1 : 2) << (\"a\" == \"a\" ? 1 : 2) << (\"a\" != \"a\" ? 1 : 2) << (:a == :a ? 1 : 2) << (nil == nil ? 1 : 2) << (nil != 0 ? 1 : 2) << ([1] == [1] ? 1 : 2) << (\"b\" > \"a\" ? 1 : 2); "
     "r",
     "[:lt, :le, :gt, :eq, :ne, :ge, 2, 1, 1, 2, 1, 1, 1, 1, 1]"},
    {"equality_redefined_on_other_classes",
     "class String; def ==(o) :called end; end; class P; def ==(o) o == 1 end; end; r = []; "
     "s = \"x\"; r << (s == \"y\" ? 1 : 2); r << 3 if s != \"x\"; r << 4 unless s == \"z\"; pp = P.new; "
     "r << (pp == 1 ? 5 : 6) << (pp == 2 ? 7 : 8) << (pp != 1 ? 9 : 10); i = 0; "
     "i += 1 until pp == i; r << i; r",
     "[1, 5, 8, 10, 1]"},
    {"a_comparison_that_raises_in_a_condition",
     "r = []; [nil, \"s\", :a, Object.new].each { |x| y = 1; begin; r << (x < 1 ? 1 : 2); "
     "rescue NoMethodError, ArgumentError => e; r << e.class; end; begin; while x >= y; break; end; "
     "r << :w; rescue NoMethodError, ArgumentError => e; r << e.class; end }; r",
     "[NoMethodError, NoMethodError, ArgumentError, ArgumentError, ArgumentError, ArgumentError, NoMethodError, NoMethodError]"},
    {"a_comparison_by_method_missing_in_a_condition",
     "class M; def method_missing(m, *a) m == :< ? a[0] > 5 : super end; "
     "def respond_to_missing?(*) true end; end; m = M.new; r = []; "
     "[3, 9].each { |n| r << (m < n ? :y : :n); r << :w unless m < n }; k = 0; "
     "k += 1 while m < 7 && k < 2; r << k; r << (m == 3 ? :e : :f); r",
     "[:n, :w, :y, 2, :f]"},
    {"integer_not_equal_redefined_during_a_loop_of_conditions",
     "r = []; i = 0; j = 2; while i < 4; r << (i != 1 ? :a : :b); r << :c if i != 2; "
     "r << :d unless i != j; Integer.define_method(:!=) { |o| false } if i == 1; "
     "Integer.send(:remove_method, :!=) if i == 2; i += 1; end; r",
     "[:a, :c, :b, :c, :b, :d, :a, :c]"},
    {"the_answer_used_after_the_branch_is_kept",
     "x = 1; y = 2; f = 2.5; "
     "[(x < y) && :t, (y < x) && :t, (x < y) || :f, (y < x) || :f, (x == 1) && :e, (x != 1) || :n, (f < 2) || :g, (x < 2 ? (y > 1) : 0), (x <= 1 and 1), (x >= 2 or 2), (x > 0) && (y < 1)]",
     "[:t, false, true, :f, :e, :n, :g, true, 1, 2, false]"},
    {"a_jump_lands_on_the_branch",
     "def g(a, b, f) r = []; r << 1 if a < b && b < 3; r << 2 if a < b || b < 3; "
     "r << 3 if (f ? a < 1 : b > 2); r << 4 while (f ? (f = false; a < 5) : b < 0); "
     "r << 5 unless a == 0 || b == 0; r << 6 if !(a != b); r end; "
     "[g(1, 2, true), g(2, 1, false), g(0, 5, true), g(1.5, 2, nil)]",
     "[[1, 2, 4, 5], [2, 5], [2, 3, 4], [1, 2, 5]]"},
    {"conditions_past_register_255",
     "eval(\"def wide(x, y) \" + (0..245).map { |i| \"v#{i} = #{i}\" }.join(\"; \") + \"; r = []; "
     "r << 1 if x < y; r << 2 unless x == v3; r << 3 if x != 0; r << (x >= v245 ? 4 : 5); k = 0; "
     "k += 1 while k < x && k < 5; r << k; r << 6 if x > 2; r << 7 until r.size > 6 || x == 3; "
     "r end\"); [wide(3, 4), wide(3.0, 2), wide(2**64, 0)]",
     "[[1, 3, 5, 3, 6], [3, 5, 3, 6], [2, 3, 4, 5, 6, 7, 7]]"},
    {"a_comparison_in_a_condition_switches_fibers",
     "class Y; include Comparable; def initialize(v) @v = v end; def <=>(o) Fiber.yield(@v); "
     "@v <=> o end; end; f = Fiber.new { r = []; y = Y.new(2); r << (y < 3 ? :lt : :ge); "
     "r << :x unless y > 2; n = 0; n += 1 while Y.new(n) < 2; r << n; r }; out = []; "
     "while f.alive?; out << f.resume; end; out",
     "[2, 2, 0, 1, 2, [:lt, :x, 2]]"},
};

SIEVE_SNIPPET_TABLE_UNLESS(CompareAndBranch, "", cases, on_a_system_library);
SIEVE_SNIPPET_TABLE_UNLESS(CompareAndBranchAfterFibers, fibers_made, cases, on_a_system_library);

}  // namespace
}  // namespace sieve::test
