// The heap's peak while a script drops large arrays: the collector must
// reclaim them although they are few objects.
#include <cstddef>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/compile.h>

#include "state.hpp"
#include "support/heap_meter.hpp"
#include "support/mruby_release.hpp"
#include "support/row_name.hpp"

namespace sieve::test {
namespace {

struct heap_case {
    const char* name;
    const char* script;
    std::size_t live_bytes;  // of the arrays the script holds at once, at most
};

// Each makes arrays of tens of megabytes in all, one object each, and holds
// a few of them at a time (the one being made among them).
const heap_case heap_cases[] = {
    {"arrays_made_and_dropped", "a = nil; 100.times { a = Array.new(100_000, 0) }", 2 * 800'000},
    {"arrays_grown_by_push", "20.times { a = []; 50_000.times { |i| a << i } }", 524'288},
    // sieve's pattern: the first element shifted off, the rest filtered.
    {"arrays_shifted_and_filtered",
     "t = (1..100_000).to_a; 40.times { t.shift; t = t.reject { |i| i < 0 } }", 2 * 800'000},
    // Old enough to have lived through minor collections before they die.
    {"arrays_dropped_when_old",
     "keep = []; 60.times { keep << Array.new(50_000, 0); keep.shift if keep.size > 3 }",
     4 * 400'000},
};

void PrintTo(const heap_case& row, std::ostream* out) {
    *out << row.script;
}

class HeapPeak : public testing::TestWithParam<heap_case> {};

TEST_P(HeapPeak, StaysWithinAFewOfTheArraysAlive) {
    if (!mruby_release::collector_counts_array_bytes) {
        GTEST_SKIP() << "a system mruby starts its collector on objects alone, which these "
                        "scripts hardly make; the tuned one counts array bytes too";
    }
    heap_meter meter;
    state_ptr state = open_state(allocate_metered, &meter);
    ASSERT_NE(state, nullptr);
    const std::size_t base = meter.live;
    mrb_load_string(state.get(), GetParam().script);
    EXPECT_EQ(state->exc, nullptr) << "the script raised";
    // The collector lets arrays pile up to twice the live ones before a
    // collection, and as many again grown old before a major one: with the
    // live ones and an allocation past each limit, eight times them, and a
    // megabyte for the rest of the state.
    EXPECT_LE(meter.peak - base, 8 * GetParam().live_bytes + 1'000'000)
        << "peak " << meter.peak << " bytes, " << base << " after mrb_open";
}

INSTANTIATE_TEST_SUITE_P(Scripts, HeapPeak, testing::ValuesIn(heap_cases), row_name());

}  // namespace
}  // namespace sieve::test
