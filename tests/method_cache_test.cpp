// What a call finds after the method cache held the method it found
// before: a redefinition, a removal, an inclusion or a prepend takes effect
// at the next call. The project's build clears only the cache slots it
// lists as filled while it has listed them all: the rows fill few slots,
// or (many_classes) more than it lists.
#include <gtest/gtest.h>

#include "support/row_name.hpp"
#include "support/ruby_snippet.hpp"

namespace sieve::test {
namespace {

class MethodCache : public testing::TestWithParam<snippet_case> {};

TEST_P(MethodCache, GiveRubysResult) {
    const snippet_case& c = GetParam();
    const auto [result, why] = expected(c.cruby, c.differences);
    EXPECT_EQ(evaluate(c.ruby), result) << c.ruby << "\n(" << why << ")";
}

const snippet_case cases[] = {
    {"redefined_after_a_call",
     "c = Class.new { def f; 1; end }; o = c.new; a = o.f; "
     "c.class_eval { def f; 2; end }; [a, o.f]",
     "[1, 2]"},
    {"removed_after_a_call",
     "c = Class.new { def f; 1; end }; o = c.new; a = o.f; c.send(:remove_method, :f); "
     "[a, begin; o.f; rescue NoMethodError; :no_method_error; end]",
     "[1, :no_method_error]",
     {{applies::mruby_3_1, "[1, 1]", "mruby 3.1's remove_method leaves the removed method in the method cache"}}},
    {"included_after_a_call",
     "p = Class.new { def f; :p; end }; c = Class.new(p); o = c.new; a = o.f; "
     "m = Module.new { def f; :m; end }; c.send(:include, m); [a, o.f]",
     "[:p, :m]"},
    {"prepended_after_a_call",
     "c = Class.new { def f; :c; end }; o = c.new; a = o.f; "
     "m = Module.new { def f; :m; end }; c.send(:prepend, m); [a, o.f]",
     "[:c, :m]"},
    {"redefined_after_an_inclusion_cleared_the_cache",
     "c = Class.new { def f; 1; end }; o = c.new; a = o.f; c.send(:include, Module.new); "
     "b = o.f; c.class_eval { def f; 2; end }; [a, b, o.f]",
     "[1, 1, 2]"},
    {"many_classes_redefined_after_calls",
     "cs = Array.new(100) { Class.new { def g; 1; end } }; os = cs.map(&:new); "
     "a = os.map(&:g).uniq; cs.each { |c| c.class_eval { def g; 2; end } }; [a, os.map(&:g).uniq]",
     "[[1], [2]]"},
    {"many_classes_then_an_inclusion",
     "cs = Array.new(100) { Class.new { def g; 1; end } }; os = cs.map(&:new); os.each(&:g); "
     "m = Module.new { def g; 3; end }; cs.each { |c| c.send(:prepend, m) }; os.map(&:g).uniq",
     "[3]"},
};

INSTANTIATE_TEST_SUITE_P(Semantics, MethodCache, testing::ValuesIn(cases), row_name());

}  // namespace
}  // namespace sieve::test
