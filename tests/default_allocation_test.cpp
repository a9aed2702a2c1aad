// States on mruby's default allocation, which in the tuned interpreter
// gives one state at a time a region of 2 MiB of its own and takes the
// rest from the C library: blocks that outgrow the region or move out of
// it keep their contents, a second state at the same time, or the next
// one, gets sound memory, and dropped arrays are reclaimed.
#include <cstddef>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/string.h>

#include "state.hpp"
#include "support/address_sanitizer.hpp"
#include "support/mruby_release.hpp"
#include "support/row_name.hpp"
#include "support/ruby_snippet.hpp"

namespace sieve::test {
namespace {

const char* const length_cap =
    "mruby 3.3 and later cap an Array at 131,072 elements (MRB_ARY_LENGTH_MAX), which the tuned build lifts";

// Each holds or grows more than the region takes (2 MiB, 1 MiB a block).
const snippet_case region_cases[] = {
    {"arrays_past_the_region",
     "k = []; 40.times { |i| k << Array.new(10_000, i) }\n"
     "k.each_with_index.all? { |a, i| a.size == 10_000 && a.all? { |x| x == i } }",
     "true"},
    {"array_grown_out_of_the_region",
     "a = []; 200_000.times { |i| a << i }; [a.size, a[0], a[131_071], a[-1]]",
     "[200000, 0, 131071, 199999]", {{applies::system_mruby_3_3_or_later, "raised ArgumentError", length_cap}}},
    {"strings_beside_arrays",
     "s = \"ab\" * 300_000; k = Array.new(20) { |i| \"x#{i}\" * 5_000 }; [s.size, k[19].size, k[0][0, 3]]",
     "[600000, 15000, \"x0x\"]"},
    {"array_shrunk_and_grown_again",
     "a = Array.new(150_000) { |i| i }; a.slice!(10, 149_990); a.concat(Array.new(5, -1)); a",
     "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1, -1, -1, -1]",
     {{applies::system_mruby_3_3_or_later, "raised ArgumentError", length_cap}}},
};

class DefaultAllocation : public testing::TestWithParam<snippet_case> {};

TEST_P(DefaultAllocation, KeepsContentsPastTheRegion) {
    expect_result(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Scripts, DefaultAllocation, testing::ValuesIn(region_cases), row_name());

// The value of `ruby` in `mrb`, as inspect gives it.
std::string inspect_in(mrb_state* mrb, const char* ruby) {
    const std::string text = std::string("(") + ruby + ").inspect";
    const mrb_value value = mrb_load_string(mrb, text.c_str());
    if (mrb->exc != nullptr || !mrb_string_p(value)) return "raised";
    return std::string(RSTRING_PTR(value), static_cast<std::size_t>(RSTRING_LEN(value)));
}

// Lives in every state at once, each building its own arrays while the
// others hold theirs (inject, not sum, which mruby 3.1 lacks).
constexpr const char* squares = "a = Array.new(30_000) { |i| i * i }; [a.size, a[29_999], a.inject(0) { |s, x| s + x }]";
constexpr const char* squares_result = "[30000, 899940001, 8999550005000]";

TEST(DefaultAllocationStates, ASecondStateAndTheNextOneGetSoundMemory) {
    state_ptr first = open_state();
    state_ptr second = open_state();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(inspect_in(first.get(), squares), squares_result);
    EXPECT_EQ(inspect_in(second.get(), squares), squares_result);
    EXPECT_EQ(inspect_in(first.get(), squares), squares_result);
    first.reset();
    // The region is free again: this one takes it while the second lives.
    state_ptr third = open_state();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(inspect_in(third.get(), squares), squares_result);
    EXPECT_EQ(inspect_in(second.get(), squares), squares_result);
    second.reset();
    EXPECT_EQ(inspect_in(third.get(), squares), squares_result);
}

// 8 MB of arrays made and dropped: whether the state lies in the region
// (which holds the ones alive between two collections) or on the C
// library's heap, the collector reclaims them, and the C library holds
// little more once the script is done.
TEST(DefaultAllocationStates, DroppedArraysAreReclaimed) {
#if !defined(__GLIBC__) || __GLIBC__ < 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ < 33)
    GTEST_SKIP() << "reads the C library's heap with glibc's mallinfo2 (glibc 2.33 or later)";
#elif defined(SIEVE_ADDRESS_SANITIZER)
    GTEST_SKIP() << "AddressSanitizer's allocator does not report its heap through mallinfo2";
#else
    if (!mruby_release::collector_counts_array_bytes) {
        GTEST_SKIP() << "a system mruby starts its collector on objects alone, which this "
                        "script hardly makes; the tuned one counts array bytes too";
    }
    state_ptr state = open_state();
    ASSERT_NE(state, nullptr);
    const std::size_t before = mallinfo2().uordblks;
    EXPECT_EQ(inspect_in(state.get(), "a = nil; 100.times { a = Array.new(10_000, 0) }; a.size"),
              "10000");
    const std::size_t after = mallinfo2().uordblks;
    EXPECT_LE(after, before + 2'000'000) << "the C library holds " << after - before
                                         << " bytes more after the script";
#endif
}

}  // namespace
}  // namespace sieve::test
