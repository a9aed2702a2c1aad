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
#pragma once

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

#define SIEVE_SNIPPET_TABLE_AFTER(suite, prelude, rows)                                          \
    class suite : public testing::TestWithParam<::sieve::test::snippet_case> {};                  \
    TEST_P(suite, GivesRubysResult) {                                                             \
        ::sieve::test::expect_result(GetParam(), prelude);                                        \
    }                                                                                             \
    INSTANTIATE_TEST_SUITE_P(Semantics, suite, testing::ValuesIn(rows), ::sieve::test::row_name())

#define SIEVE_SNIPPET_TABLE(suite, rows) SIEVE_SNIPPET_TABLE_AFTER(suite, "", rows)
