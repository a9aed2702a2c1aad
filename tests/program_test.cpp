// The built program, run as a user would run it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.hpp"
#include "support/oracle.hpp"

namespace sieve::test {
namespace {

const std::string program = SIEVE_PROGRAM_PATH;

struct invocation {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    child_options options;
};

class ProgramRun : public testing::TestWithParam<invocation> {};

TEST_P(ProgramRun, PrintsTheLineAndSucceeds) {
    const invocation& run = GetParam();
    const outcome result = run_program(program, run.args, run.env, run.options);
    ASSERT_TRUE(result.exited) << "killed by signal " << result.signal;
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, expected_line());
    EXPECT_EQ(result.err, "");
}

const std::vector<std::string> plain_env = {"PATH=/usr/bin:/bin", "LANG=C"};

INSTANTIATE_TEST_SUITE_P(
    Invocations, ProgramRun,
    testing::Values(
        invocation{"plain", {"sieve"}, plain_env, {}},
        invocation{"with_arguments", {"sieve", "--help", "-v", "20", ""}, plain_env, {}},
        invocation{"without_environment", {"sieve"}, {}, {}},
        invocation{"without_stdin", {"sieve"}, plain_env, {output_to::pipe, true}},
        invocation{"without_argv0", {}, plain_env, {}}),
    [](const testing::TestParamInfo<invocation>& p) { return std::string(p.param.name); });

TEST(ExpectedLine, IsTheHundredByteLine) {
    // Pins the oracle itself, so that a mistake in it cannot pass silently.
    EXPECT_EQ(expected_line(),
              "[2, 3, 5, 7, 11, 13, 17, 19, 23, 29]..."
              "[9887, 9901, 9907, 9923, 9929, 9931, 9941, 9949, 9967, 9973]\n");
    EXPECT_EQ(expected_line().size(), 100u);
}

struct broken_output {
    const char* name;
    output_to stdout_to;
    const char* diagnostic;
};

class ProgramOutput : public testing::TestWithParam<broken_output> {};

TEST_P(ProgramOutput, LostLineIsAFailure) {
    const broken_output& c = GetParam();
    const outcome result = run_program(program, {"sieve"}, plain_env, {c.stdout_to, false});
    ASSERT_TRUE(result.exited) << "killed by signal " << result.signal;
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, c.diagnostic);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, ProgramOutput,
    testing::Values(
        broken_output{"full_device", output_to::full_device,
                      "sieve: write error: No space left on device\n"},
        broken_output{"closed", output_to::closed, "sieve: write error: Bad file descriptor\n"}),
    [](const testing::TestParamInfo<broken_output>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sieve::test
