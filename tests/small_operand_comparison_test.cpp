// `!=` and <, <=, >, >= with a small Integer or a register as Ruby code sees
// them, on whichever interpreter the suite is built with: every kind of
// operand, as values and as conditions, an operand behind a jump, and `!=`
// redefined, included, prepended or undefined before and during a loop,
// which must be called (the compiler writes these comparisons as
// instructions of their own, which compare two fixnums without a call).
#include <ostream>
#include <vector>

#include "support/ruby_snippet.hpp"
#include "support/snippet_table.hpp"

namespace sieve::test {
namespace {

// The rows hold the project's comparison instructions to CRuby's answers;
// a system library compiles the same code to mruby's own sends, with its
// release's faults (3.1 has no bignums).
constexpr const char* on_a_system_library =
    SIEVE_LINKS_TUNED_MRUBY ? nullptr
                            : "a system library has mruby's own comparisons, not the project's instructions";

const char* const eq_not_looked_up =
    "mruby's BasicObject#!= is `self == other`, whose OP_EQ looks no Integer#== up for two fixnums";
const char* const lt_not_looked_up = "mruby's OP_LT looks no Integer#< up for two fixnums; a method call does";

const snippet_case cases[] = {
    {"not_equal_on_every_kind_of_operand",
     "x = 3; y = 4; b = 2**64; [3 != 0, 3 != 3, x != -128, x != 127, x != y, x != 3.0, x != b, b != 0, b != b + 0, 2.5 != 2, 3.0 != 3, nil != 0, \"s\" != 0, :a != 0, x != nil, x != \"3\", (0.0/0) != 0]",
     "[true, false, true, true, true, false, true, true, false, true, false, true, true, true, true, true, true]"},
    {"not_equal_in_conditions",
     "r = []; [0, 3, 5, 2**64, 2.0, nil, \"s\"].each { |x| r << (x != 0 ? :t : :f); r << :i if x != 3; y = 5; r << :j unless x != y }; r",
     "[:f, :i, :t, :t, :i, :j, :t, :i, :t, :i, :t, :i, :t, :i]"},
    {"compared_with_a_small_integer_on_every_kind_of_operand",
     "b = 2**64; n = 0.0/0; [[3 < 5, 3 <= 3, 3 > -1, 3 >= 4, -128 < -127, 127 > 126], [2.5 < 3, 2.5 >= 3, -0.0 <= 0, n < 1, n >= 1], [b > 127, b < 0, -b < -128, -b >= 0]]",
     "[[true, true, true, false, true, true], [true, false, true, false, false], [true, false, true, false]]"},
    {"compared_with_a_small_integer_raises_as_the_instruction",
     "[[nil, :<], [\"s\", :<], [:a, :>=], [Object.new, :<=]].map { |x, m| begin; case m when :< then x < 1 when :>= then x >= 1 else x <= 1 end; rescue NoMethodError, ArgumentError => e; e.class; end }",
     "[NoMethodError, ArgumentError, ArgumentError, NoMethodError]"},
    {"an_operand_behind_a_jump_is_not_folded",
     "def g(x, f) [x < (f ? 1 : 2), x != (f ? 1 : 2), x >= (f ? 2 : 1)] end; [g(1, true), g(1, false)]",
     "[[false, false, false], [true, true, true]]"},
    {"not_equal_redefined_before",
     "class Integer; def !=(o) [:ne, o] end; end; x = 3; y = 4; r = [3 != 0, x != y, 3 != 3]; Integer.send(:remove_method, :!=); r + [3 != 0, x != y]",
     "[[:ne, 0], [:ne, 4], [:ne, 3], true, true]"},
    {"not_equal_redefined_during_a_loop",
     "r = []; i = 0; while i < 5; r << (i != 1); r << (i != i + 1); Integer.define_method(:!=) { |o| :ne } if i == 1; Integer.send(:remove_method, :!=) if i == 3; i += 1; end; r",
     "[true, true, false, true, :ne, :ne, :ne, :ne, true, true]"},
    {"not_equal_of_a_module_included_or_prepended",
     "m = Module.new { def !=(o) :inc end }; a = 3 != 4; Integer.include(m); b = [3 != 4, 3 != 3]; n = Module.new { def !=(o) [:pre, super] end }; Integer.prepend(n); [a, b, 3 != 4, 3 != 3]",
     "[true, [:inc, :inc], [:pre, :inc], [:pre, :inc]]"},
    {"not_equal_redefined_in_basic_object_and_aliased_back",
     "class BasicObject; alias_method :old_ne, :!=; def !=(o) :bne end; end; r = [3 != 4, 3 != 3]; class BasicObject; alias_method :!=, :old_ne; end; r + [3 != 4, 3 != 3]",
     "[:bne, :bne, true, false]"},
    {"not_equal_undefined",
     "Integer.send(:undef_method, :!=); begin; 3 != 4; rescue NoMethodError => e; e.class; end",
     "NoMethodError"},
    {"not_equal_calls_a_redefined_method_that_switches_fibers",
     "Integer.define_method(:!=) { |o| Fiber.yield(o); :ne }; f = Fiber.new { [3 != 7, 3 != 3] }; [f.resume, f.resume, f.resume]",
     "[7, 3, [:ne, :ne]]"},
    // registers past 255: the instructions take an EXT prefix
    {"compared_past_register_255",
     "eval(\"def wide(x) \" + (0..249).map { |i| \"v#{i} = #{i}\" }.join(\"; \") + "
     "\"; [v0, v1, v2, v3, v4, v5, v6, v7, x != 0, x != v249, x < 5, v249 > 100, x >= v7] end\"); wide(3)",
     "[0, 1, 2, 3, 4, 5, 6, 7, true, true, true, true, false]"},
    // mruby's own answers where CRuby calls a redefined method: the
    // comparison with a literal must do as the one with a variable does
    {"not_equal_after_integer_eq_is_redefined",
     "Integer.define_method(:==) { |o| :eq }; x = 4; [3 != 4, 3 != x, 3 != 3, 3.send(:!=, 4)]",
     "[false, false, false, false]",
     {{applies::mruby, "[true, true, false, true]", eq_not_looked_up}}},
    {"less_than_after_integer_lt_is_redefined",
     "Integer.define_method(:<) { |o| :lt }; five = 5; r = [3 < 5, 3 < five, 3.send(:<, 5)]; "
     "[0, 1].each { |i| r << (i < 1) }; r",
     "[:lt, :lt, :lt, :lt, :lt]",
     {{applies::mruby, "[true, true, :lt, true, false]", lt_not_looked_up}}},
};

SIEVE_SNIPPET_TABLE_UNLESS(SmallOperandComparison, "", cases, on_a_system_library);
SIEVE_SNIPPET_TABLE_UNLESS(SmallOperandComparisonAfterFibers, fibers_made, cases, on_a_system_library);

}  // namespace
}  // namespace sieve::test
