// The oracle's own checks, so that a mistake in it cannot pass silently.
#include <vector>

#include <gtest/gtest.h>

#include "support/oracle.hpp"

namespace sieve::test {
namespace {

TEST(Oracle, ExpectedLineIsTheProgramsLine) {
    // SIEVE_LINE: the build's one spelling of the line.
    EXPECT_EQ(expected_line(), SIEVE_LINE "\n");
    EXPECT_EQ(expected_line().size(), 100u);
}

TEST(Oracle, SmallLimitsGiveTheDocumentedArrays) {
    EXPECT_EQ(primes_up_to(1), std::vector<long>{});
    EXPECT_EQ(primes_up_to(2), (std::vector<long>{2}));
    EXPECT_EQ(primes_up_to(4), (std::vector<long>{2, 3}));
    EXPECT_EQ(primes_up_to(9), (std::vector<long>{2, 3, 5, 7}));
    EXPECT_EQ(primes_up_to(25), (std::vector<long>{2, 3, 5, 7, 11, 13, 17, 19, 23}));
    EXPECT_EQ(primes_up_to(10000).size(), 1229u);
}

}  // namespace
}  // namespace sieve::test
