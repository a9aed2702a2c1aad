// Sieve.sieve, called through the embedding API on the embedded script.
#include <vector>

#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/compile.h>

#include "script.hpp"
#include "state.hpp"
#include "support/captured_stdout.hpp"
#include "support/oracle.hpp"

namespace sieve::test {
namespace {

class SieveMethod : public testing::TestWithParam<long> {
protected:
    static void SetUpTestSuite() {
        state_.reset(mrb_open());
        ASSERT_NE(state_, nullptr);
        captured_stdout capture;
        mrb_load_string(state_.get(), script);
        printed_ = capture.release();
        ASSERT_EQ(state_->exc, nullptr) << "the script raised";
    }
    static void TearDownTestSuite() { state_.reset(); }

    // Calls Sieve.sieve(max) and converts the Array it returns.
    static std::vector<long> call_sieve(long max) {
        mrb_state* mrb = state_.get();
        const int arena = mrb_gc_arena_save(mrb);
        const mrb_value module = mrb_obj_value(mrb_module_get(mrb, "Sieve"));
        const mrb_value result = mrb_funcall(mrb, module, "sieve", 1, mrb_fixnum_value(max));
        std::vector<long> numbers;
        EXPECT_EQ(mrb->exc, nullptr);
        EXPECT_TRUE(mrb_array_p(result));
        if (mrb->exc == nullptr && mrb_array_p(result)) {
            for (mrb_int i = 0; i < RARRAY_LEN(result); ++i) {
                const mrb_value item = mrb_ary_ref(mrb, result, i);
                EXPECT_TRUE(mrb_integer_p(item));
                numbers.push_back(static_cast<long>(mrb_integer(item)));
            }
        }
        mrb_gc_arena_restore(mrb, arena);
        return numbers;
    }

    static inline state_ptr state_;
    static inline std::string printed_;
};

TEST_P(SieveMethod, ReturnsThePrimesUpToTheLimit) {
    const long max = GetParam();
    EXPECT_EQ(call_sieve(max), primes_up_to(max)) << "max = " << max;
}

// Below 2, at and around squares of primes (where sifting stops), primes and
// composites as limits, and the program's own limit.
INSTANTIATE_TEST_SUITE_P(Limits, SieveMethod,
                         testing::Values(-7L, 0L, 1L, 2L, 3L, 4L, 8L, 9L, 10L, 24L, 25L, 26L, 48L,
                                         49L, 97L, 100L, 121L, 7919L, 10000L, 10201L));

TEST_F(SieveMethod, LoadingPrintsTheLine) {
    EXPECT_EQ(printed_, expected_line());
}

TEST_F(SieveMethod, SmallLimitsGiveTheDocumentedArrays) {
    EXPECT_EQ(call_sieve(2), (std::vector<long>{2}));
    EXPECT_EQ(call_sieve(4), (std::vector<long>{2, 3}));
    EXPECT_EQ(call_sieve(9), (std::vector<long>{2, 3, 5, 7}));
    EXPECT_EQ(call_sieve(25), (std::vector<long>{2, 3, 5, 7, 11, 13, 17, 19, 23}));
    EXPECT_EQ(call_sieve(10000).size(), 1229u);
}

}  // namespace
}  // namespace sieve::test
