// Sieve.sieve, called through the embedding API on the embedded script.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/compile.h>
#include <mruby/string.h>

#include "script.hpp"
#include "state.hpp"
#include "support/captured_stdout.hpp"
#include "support/mruby_release.hpp"
#include "support/oracle.hpp"

namespace sieve::test {
namespace {

// With mruby 3.3.0's empty-range fault, Sieve.sieve fails for a limit under 1.
constexpr bool empty_range_fault = mruby_release::empty_range_fault;

struct sieve_call {
    std::vector<long> primes;
    std::string raised;  // "message (Class)" of what the call raised
};

class SieveMethod : public testing::TestWithParam<long> {
protected:
    static void SetUpTestSuite() {
        state_ = open_state();
        ASSERT_NE(state_, nullptr);
        captured_stdout capture;
        mrb_load_string(state_.get(), script);
        printed_ = capture.release();
        ASSERT_EQ(state_->exc, nullptr) << "the script raised";
    }
    static void TearDownTestSuite() { state_.reset(); }

    // Calls Sieve.sieve(max) and converts the Array it returns.
    static sieve_call call_sieve(long max) {
        mrb_state* mrb = state_.get();
        const int arena = mrb_gc_arena_save(mrb);
        const mrb_value module = mrb_obj_value(mrb_module_get(mrb, "Sieve"));
        const mrb_value result = mrb_funcall(mrb, module, "sieve", 1, mrb_fixnum_value(max));
        sieve_call call;
        if (mrb->exc != nullptr) {
            // Held in the arena once it is no longer pending.
            const mrb_value exception = mrb_obj_value(mrb->exc);
            mrb_gc_protect(mrb, exception);
            mrb->exc = nullptr;
            const mrb_value message = mrb_funcall(mrb, exception, "message", 0);
            call.raised = std::string(RSTRING_PTR(message), static_cast<std::size_t>(RSTRING_LEN(message))) +
                          " (" + mrb_obj_classname(mrb, exception) + ")";
        } else {
            EXPECT_TRUE(mrb_array_p(result));
            for (mrb_int i = 0; mrb_array_p(result) && i < RARRAY_LEN(result); ++i) {
                const mrb_value item = mrb_ary_ref(mrb, result, i);
                EXPECT_TRUE(mrb_integer_p(item));
                call.primes.push_back(static_cast<long>(mrb_integer(item)));
            }
        }
        mrb_gc_arena_restore(mrb, arena);
        return call;
    }

    static inline state_ptr state_;
    static inline std::string printed_;
};

TEST_P(SieveMethod, ReturnsThePrimesUpToTheLimit) {
    const long max = GetParam();
    const sieve_call call = call_sieve(max);
    if (empty_range_fault && max < 1) {
        EXPECT_EQ(call.raised, "array size too big (ArgumentError)")
            << "mruby 3.3.0's empty-range fault is gone: drop this expectation";
        return;
    }
    EXPECT_EQ(call.raised, "") << "max = " << max;
    EXPECT_EQ(call.primes, primes_up_to(max)) << "max = " << max;
}

std::string limit_name(const testing::TestParamInfo<long>& row) {
    const long max = row.param;
    return (max < 0 ? "max_minus_" : "max_") + std::to_string(max < 0 ? -max : max);
}

// Below 2, at and around squares of primes (where sifting stops), primes and
// composites as limits, and the program's own limit.
INSTANTIATE_TEST_SUITE_P(Limits, SieveMethod,
                         testing::Values(-7L, 0L, 1L, 2L, 3L, 4L, 8L, 9L, 10L, 24L, 25L, 26L, 48L,
                                         49L, 97L, 100L, 121L, 7919L, 10000L, 10201L),
                         limit_name);

// One candidate more than mruby's default array length limit (2**17).
TEST_F(SieveMethod, RunsPastMrubysDefaultArrayLimit) {
    constexpr long max = 131072L + 2L;
    constexpr bool limited = mruby_release::array_length_limited;
    if (!mruby_release::array_length_limit_known) {
        GTEST_SKIP() << "this system mruby's array length limit on Range#to_a is not known here";
    }
    const sieve_call call = call_sieve(max);
    if (limited) {
        EXPECT_EQ(call.raised, "array size too big (ArgumentError)");
        return;
    }
    EXPECT_EQ(call.raised, "");
    EXPECT_EQ(call.primes, primes_up_to(max));
}

TEST_F(SieveMethod, LoadingPrintsTheLine) {
    EXPECT_EQ(printed_, expected_line());
}

}  // namespace
}  // namespace sieve::test
