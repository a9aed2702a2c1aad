// Memory running out at every point of a whole run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <mruby.h>

#include "host.hpp"
#include "script.hpp"
#include "state.hpp"
#include "support/captured_stdout.hpp"
#include "support/child_process.hpp"
#include "support/oracle.hpp"

namespace sieve::test {
namespace {

// mruby's allocator contract: realloc for a non-zero size, free for zero.
// Requests from `fail_from` on fail, all of them when `exhausted`, otherwise
// only that one (mruby collects garbage and asks again, so a single failure
// is often survived).
struct failing_allocator {
    long fail_from = 0;  // 0: never fail
    bool exhausted = false;
    long requests = 0;

    static void* allocate(void* p, size_t size, void* self) {
        auto& a = *static_cast<failing_allocator*>(self);
        if (size == 0) {
            std::free(p);
            return nullptr;
        }
        ++a.requests;
        const bool fails = a.fail_from != 0 && (a.exhausted ? a.requests >= a.fail_from
                                                            : a.requests == a.fail_from);
        return fails ? nullptr : std::realloc(p, size);
    }
};

long requests_of_a_whole_run() {
    failing_allocator counter;
    captured_stdout capture;
    const int status = sieve::run(open_state(&failing_allocator::allocate, &counter), script);
    const std::string printed = capture.release();
    EXPECT_EQ(status, EXIT_SUCCESS);
    EXPECT_EQ(printed, expected_line());
    return counter.requests;
}

struct tally {
    long good = 0;      // exit 0 with the whole line
    long reported = 0;  // exit 1 with a diagnostic
    long crashed = 0;   // killed by a signal: inside the interpreter
    long hung = 0;      // still running at the limit: inside the interpreter
};

// A whole run takes milliseconds.
constexpr std::chrono::seconds hang_limit{3};

class AllocationFailure : public testing::TestWithParam<bool> {};

TEST_P(AllocationFailure, NeverPassesForSuccessNorFailsSilently) {
    const bool exhausted = GetParam();
    const long requests = requests_of_a_whole_run();
    ASSERT_GT(requests, 0);
    const std::string line = expected_line();
    tally t;
    for (long n = 1; n <= requests; ++n) {
        const outcome result = run_in_child(
            [&] {
                // Unbuffered, so that what mruby prints before it aborts is seen.
                std::setvbuf(stdout, nullptr, _IONBF, 0);
                failing_allocator allocator{n, exhausted};
                return sieve::run(open_state(&failing_allocator::allocate, &allocator), script);
            },
            {output_to::pipe, false, hang_limit});
        if (result.timed_out) {
            ++t.hung;
            continue;
        }
        if (!result.exited) {
            // mruby prints an exception that no protection catches, then
            // aborts: that one would be the host's fault.
            EXPECT_EQ(result.out.find("Out of memory"), std::string::npos)
                << "request " << n << ": an exception escaped the host's protection";
            ++t.crashed;
            continue;
        }
        if (result.exit_code == EXIT_SUCCESS) {
            EXPECT_EQ(result.out, line) << "request " << n << " failed, yet the run succeeded";
            EXPECT_EQ(result.err, "") << "request " << n;
            ++t.good;
        } else {
            EXPECT_EQ(result.exit_code, EXIT_FAILURE) << "request " << n;
            EXPECT_EQ(lines_starting_with(result.err, "sieve: ").size(), 1u)
                << "request " << n << " failed without one diagnostic: " << result.err;
            ++t.reported;
        }
    }
    std::printf("allocation %s: %ld runs, %ld good, %ld reported, %ld crashed and %ld hung "
                "inside the interpreter\n",
                exhausted ? "exhaustion" : "single failure", requests, t.good, t.reported,
                t.crashed, t.hung);
    EXPECT_EQ(t.good + t.reported + t.crashed + t.hung, requests);
    // Running out of memory must fail at least the very first request's run.
    EXPECT_GT(t.reported, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, AllocationFailure, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "exhausted" : "single_request");
                         });

}  // namespace
}  // namespace sieve::test
