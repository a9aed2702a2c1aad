// A table of Ruby snippets (support/ruby_snippet.hpp) as a test suite of
// its own: each row, evaluated in a state of its own after the table's
// prelude, must give what this interpreter must give. The rows are
// Semantics/SUITE.GivesRubysResult/ROW, the names that mruby/check-prefixes
// runs on every prefix of the patch series. At namespace scope, after the
// rows:
//
//   SIEVE_SNIPPET_TABLE(MethodHooks, cases);
//   SIEVE_SNIPPET_TABLE_AFTER(VariableTables, prelude, cases);
//   SIEVE_SNIPPET_TABLE_AFTER(NumberComparisonAfterFibers, fibers_made, cases);
//   SIEVE_SNIPPET_TABLE_BEFORE_AND_AFTER_FIBERS(ArrayReject, cases);
#pragma once

#include <ostream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "support/row_name.hpp"
#include "support/ruby_snippet.hpp"

namespace sieve::test {

// A prelude that makes fibers as innocent code does (an Enumerator's next
// runs on one): after it, the VM runs with fibers known, a path of its own
// for the methods the patches replace.
inline constexpr const char* fibers_made =
    "[1].zip([2]); [1].each.next; Fiber.current; Fiber.new { Fiber.yield }.resume";

}  // namespace sieve::test

// The same, skipped with the reason `skip_why` gives where it is not null
// (a table of what only the tuned build gives, on a system library).
#define SIEVE_SNIPPET_TABLE_UNLESS(suite, prelude, rows, skip_why)                               \
    class suite : public testing::TestWithParam<::sieve::test::snippet_case> {};                  \
    TEST_P(suite, GivesRubysResult) {                                                             \
        if (const char* why = (skip_why)) GTEST_SKIP() << why;                                    \
        ::sieve::test::expect_result(GetParam(), prelude);                                        \
    }                                                                                             \
    INSTANTIATE_TEST_SUITE_P(Semantics, suite, testing::ValuesIn(rows), ::sieve::test::row_name())

#define SIEVE_SNIPPET_TABLE_AFTER(suite, prelude, rows) SIEVE_SNIPPET_TABLE_UNLESS(suite, prelude, rows, nullptr)
#define SIEVE_SNIPPET_TABLE(suite, rows) SIEVE_SNIPPET_TABLE_AFTER(suite, "", rows)

namespace sieve::test {

// A state a table's rows run in: fresh, or after fibers_made.
struct fiber_state {
    const char* name;
    const char* prelude;
};

inline void PrintTo(const fiber_state& f, std::ostream* os) {
    *os << f.name;
}

inline constexpr fiber_state fiber_states[] = {
    {"BeforeAnyFiber", ""},
    {"AfterFibers", fibers_made},
};

using fiber_row = std::tuple<snippet_case, fiber_state>;

inline std::string fiber_row_name(const testing::TestParamInfo<fiber_row>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

}  // namespace sieve::test

// Every row twice, as Semantics/SUITE.GivesRubysResult/ROW_BeforeAnyFiber
// and ROW_AfterFibers: the methods must not tell whether fibers exist.
#define SIEVE_SNIPPET_TABLE_BEFORE_AND_AFTER_FIBERS_UNLESS(suite, rows, skip_why)                \
    class suite : public testing::TestWithParam<::sieve::test::fiber_row> {};                     \
    TEST_P(suite, GivesRubysResult) {                                                             \
        if (const char* why = (skip_why)) GTEST_SKIP() << why;                                    \
        const auto& [c, state] = GetParam();                                                      \
        ::sieve::test::expect_result(c, state.prelude);                                           \
    }                                                                                             \
    INSTANTIATE_TEST_SUITE_P(Semantics, suite,                                                    \
                             testing::Combine(testing::ValuesIn(rows),                            \
                                              testing::ValuesIn(::sieve::test::fiber_states)),    \
                             ::sieve::test::fiber_row_name)

#define SIEVE_SNIPPET_TABLE_BEFORE_AND_AFTER_FIBERS(suite, rows) \
    SIEVE_SNIPPET_TABLE_BEFORE_AND_AFTER_FIBERS_UNLESS(suite, rows, nullptr)
