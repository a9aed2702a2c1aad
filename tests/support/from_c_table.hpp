// A table of block methods called from C (mrb_funcall_with_block), where no
// VM can run the loop in place: a VM of its own runs a block in Ruby, and a
// block in C is called from C. Each row gives what CRuby gives for
// `receiver.method(&block)`. At namespace scope, after the rows:
//
//   SIEVE_FROM_C_TABLE(ArrayRejectFromC, from_c_cases);
#pragma once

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

namespace sieve::test {

struct from_c_case {
    const char* name;
    const char* method;
    const char* receiver;
    const char* block;  // nullptr: a block in C, { |x| x % 2 == 0 }
    const char* cruby;
    std::vector<difference> differences{};
};

inline void PrintTo(const from_c_case& c, std::ostream* os) {
    *os << c.name;
}

inline mrb_value even_p(mrb_state* mrb, mrb_value) {
    const mrb_value x = mrb_get_arg1(mrb);
    return mrb_bool_value(mrb_integer_p(x) && mrb_integer(x) % 2 == 0);
}

inline std::string called_from_c(const from_c_case& c) {
    const state_ptr state{mrb_open()};
    if (!state) return "no state";
    mrb_state* mrb = state.get();
    const mrb_value receiver = mrb_load_string(mrb, c.receiver);
    mrb_gc_register(mrb, receiver);
    const mrb_value block = c.block ? mrb_load_string(mrb, c.block) : mrb_obj_value(mrb_proc_new_cfunc(mrb, even_p));
    mrb_gc_register(mrb, block);
    if (mrb->exc != nullptr) return "the fixture raised";
    const mrb_value result = mrb_funcall_with_block(mrb, receiver, mrb_intern_cstr(mrb, c.method), 0, nullptr, block);
    return described(mrb, result);
}

}  // namespace sieve::test

#define SIEVE_FROM_C_TABLE(suite, rows)                                                           \
    class suite : public testing::TestWithParam<::sieve::test::from_c_case> {};                   \
    TEST_P(suite, GivesRubysResult) {                                                             \
        const auto [result, why] = ::sieve::test::expected(GetParam().cruby, GetParam().differences); \
        EXPECT_EQ(::sieve::test::called_from_c(GetParam()), result) << "(" << why << ")";         \
    }                                                                                             \
    INSTANTIATE_TEST_SUITE_P(Semantics, suite, testing::ValuesIn(rows), ::sieve::test::row_name())
