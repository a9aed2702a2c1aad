// A bigint operation that runs out of memory part-way: it raises
// NoMemoryError, and whatever it had allocated is freed with its state,
// whichever of its requests failed.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/compile.h>

#include "state.hpp"
#include "support/heap_meter.hpp"
#include "support/mruby_release.hpp"
#include "support/row_name.hpp"

namespace sieve::test {
namespace {

struct operation {
    const char* name;
    const char* operands;  // run first, memory plentiful: globals for the body
    const char* body;      // the operation, run as a method
};

void PrintTo(const operation& row, std::ostream* out) {
    *out << row.body;
}

const char* const unknown_release =
    "a system mruby's bigint is not known to free an operation's buffers when memory runs "
    "out (3.3.0's loses them)";

// Each makes a temporary that an allocation after it could outlive.
const operation operations[] = {
    {"power", "$a = 3", "$a ** 3000"},
    {"quotient", "$a = 3**3000; $b = 7**500", "$a / $b"},
    {"negative_quotient", "$a = -(3**3000)", "$a / 7"},
    {"remainder", "$a = 3**3000; $b = 7**500", "$a % $b"},
    {"divmod", "$a = -(3**3000); $b = 7**500", "$a.divmod($b)"},
    {"left_shift", "$a = 3**3000", "$a << 1000"},
    {"right_shift", "$a = 3**3000", "$a >> 1001"},
    {"power_modulo", "$a = 3**300; $e = 5**50; $m = 7**100", "$a.pow($e, $m)"},
    {"power_modulo_by_a_fixnum", "$a = 3**300; $m = 7**100", "$a.pow(12345, $m)"},
    {"parse", "$s = '7' * 60", "$s.to_i"},
    {"fixnum_sum", "$a = 2**62", "$a + $a"},
    {"fixnum_difference", "$a = -(2**62); $b = 2**62 + 1", "$a - $b"},
    {"fixnum_product", "$a = 2**62", "$a * 3"},
};

// A state holding the operation as the method `op`, its operands made.
state_ptr prepared(const operation& row, heap_meter& meter) {
    state_ptr state = open_state(allocate_metered, &meter);
    if (!state) return state;
    const std::string text = std::string(row.operands) + "\ndef op\n" + row.body + "\nend";
    mrb_load_string(state.get(), text.c_str());
    if (state->exc != nullptr) state.reset();
    return state;
}

// The class of what calling `op` raised, or "" when it raised nothing.
std::string raised_by_op(mrb_state* mrb) {
    mrb_funcall(mrb, mrb_top_self(mrb), "op", 0);
    if (mrb->exc == nullptr) return "";
    const std::string name = mrb_obj_classname(mrb, mrb_obj_value(mrb->exc));
    mrb->exc = nullptr;
    return name;
}

class BigintFailure : public testing::TestWithParam<operation> {
protected:
    void SetUp() override {
        if (!mruby_release::bigint_frees_on_failure) {
            GTEST_SKIP() << unknown_release;
        }
    }
};

TEST_P(BigintFailure, FreesWhatItMadeWheneverMemoryRunsOut) {
    // Memory plentiful: how many requests the operation makes.
    sieve_failure_plan plan{};
    heap_meter meter;
    meter.plan = &plan;
    long requests = 0;
    {
        state_ptr state = prepared(GetParam(), meter);
        ASSERT_NE(state, nullptr) << "the operands could not be made";
        const long before = plan.requests;
        EXPECT_EQ(raised_by_op(state.get()), "");
        requests = plan.requests - before;
    }
    ASSERT_EQ(meter.live, 0u) << "bytes left after a run that did not fail";
    ASSERT_GT(requests, 0);

    // Each request failing in turn, with all after it: the requests after
    // which bytes were left, and those after which nothing was raised.
    std::vector<long> leaking, unraised;
    for (long n = 1; n <= requests; ++n) {
        plan = {};
        meter = heap_meter{};
        meter.plan = &plan;
        {
            state_ptr state = prepared(GetParam(), meter);
            ASSERT_NE(state, nullptr) << "the operands could not be made";
            plan.fail_from = plan.requests + n;
            plan.exhausted = 1;
            if (raised_by_op(state.get()) != "NoMemoryError") unraised.push_back(n);
            plan.fail_from = 0;
        }
        if (meter.live != 0) leaking.push_back(n);
    }
    EXPECT_TRUE(leaking.empty()) << leaking.size() << " of the " << requests
                                 << " requests, failing, left bytes behind; the first is "
                                 << leaking.front();
    EXPECT_TRUE(unraised.empty()) << unraised.size() << " of the " << requests
                                  << " requests failed without NoMemoryError; the first is "
                                  << unraised.front();
}

INSTANTIATE_TEST_SUITE_P(Operations, BigintFailure, testing::ValuesIn(operations), row_name());

// 2**(2**28), 32 MiB, cannot fit in a few megabytes: its squares grow
// until one cannot be had, and those made are freed. The exponent is a
// fixnum on 32-bit machines too, where 2**40 is a bignum and raises no
// NoMemoryError.
TEST(BigintFailureOfAPower, BeyondTheStateRaisesAndLeavesNothing) {
    if (!mruby_release::bigint_frees_on_failure) {
        GTEST_SKIP() << unknown_release;
    }
    heap_meter meter;
    {
        state_ptr state = open_state(allocate_metered, &meter);
        ASSERT_NE(state, nullptr);
        meter.limit = meter.live + (std::size_t{8} << 20);
        const mrb_value result =
            mrb_load_string(state.get(), "begin; 2**(2**28); rescue NoMemoryError; :rescued; end");
        ASSERT_EQ(state->exc, nullptr);
        EXPECT_TRUE(mrb_symbol_p(result) && mrb_symbol(result) == mrb_intern_lit(state.get(), "rescued"));
    }
    EXPECT_EQ(meter.live, 0u);
}

}  // namespace
}  // namespace sieve::test
