// Range#to_a of Integer ranges as Ruby code sees them: the project's build
// fills the array without a check per element while both ends are fixnums,
// and takes the general path across the fixnum limit (2**30 on a 32-bit
// word, 2**62 on a 64-bit one), whose values are heap integers.
#include <cstdint>

#include <gtest/gtest.h>
#include <mruby.h>

#include "support/snippet_table.hpp"

namespace sieve::test {
namespace {

const snippet_case cases[] = {
    {"inclusive", "(1..5).to_a", "[1, 2, 3, 4, 5]"},
    {"exclusive", "(1...5).to_a", "[1, 2, 3, 4]"},
    {"through_zero", "(-3..2).to_a", "[-3, -2, -1, 0, 1, 2]"},
    {"one_element", "[(7..7).to_a, (7...8).to_a]", "[[7], [7]]"},
    {"across_a_32_bit_fixnum_limit", "(2**30-2..2**30+1).to_a",
     "[1073741822, 1073741823, 1073741824, 1073741825]"},
    {"longer_than_an_embedded_array", "a = (1..1000).to_a; [a.size, a.first, a[499], a.last]",
     "[1000, 1, 500, 1000]"},
};

SIEVE_SNIPPET_TABLE(RangeToA, cases);

// Across a 64-bit word's fixnum limit. On a 32-bit word both ends are heap
// integers there, and a range of two heap integers is a fault of mruby 3.3's
// own (Range#each compares with nil: ArgumentError), not of this path.
TEST(RangeToAFixnumLimit, AcrossA64BitWordsLimit) {
    if (MRB_FIXNUM_MAX < (INT64_C(1) << 62) - 1) {
        GTEST_SKIP() << "fixnums end at 2**30 on this word: both ends would be heap integers";
    }
    expect_result({"across_a_64_bit_fixnum_limit", "(2**62-2...2**62+2).to_a",
                   "[4611686018427387902, 4611686018427387903, 4611686018427387904, 4611686018427387905]"});
}

}  // namespace
}  // namespace sieve::test
