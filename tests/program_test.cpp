// The built program, run as a user would run it.
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.hpp"
#include "support/mruby_release.hpp"
#include "support/oracle.hpp"
#include "support/output_fault.h"
#include "support/row_name.hpp"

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

std::vector<invocation> invocations() {
    std::vector<invocation> rows = {
        {"plain", {"sieve"}, plain_env, {}},
        {"with_arguments", {"sieve", "--help", "-v", "20", ""}, plain_env, {}},
        {"without_environment", {"sieve"}, {}, {}},
        {"without_stdin", {"sieve"}, plain_env, {output_to::pipe, true}},
    };
#ifndef SIEVE_PROGRAM_EMULATOR  // which always gives the program an argv[0]
    rows.push_back({"without_argv0", {}, plain_env, {}});
#endif
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Invocations, ProgramRun, testing::ValuesIn(invocations()), row_name());

struct broken_output {
    const char* name;
    output_to stdout_to;
    const char* diagnostic;
};

// Where print raises a write's failure, the host reports it like any
// exception.
constexpr const char* full_device_diagnostic =
    mruby_release::print_raises_write_errors ? "sieve: No space left on device - syswrite (Errno::ENOSPC)\n"
                                             : "sieve: write error: No space left on device\n";
constexpr const char* closed_diagnostic = mruby_release::print_raises_write_errors
                                              ? "sieve: Bad file descriptor - syswrite (Errno::EBADF)\n"
                                              : "sieve: write error: Bad file descriptor\n";

class ProgramOutput : public testing::TestWithParam<broken_output> {};

TEST_P(ProgramOutput, LostLineIsAFailure) {
    const broken_output& c = GetParam();
    const outcome result = run_program(program, {"sieve"}, plain_env, {c.stdout_to, false});
    ASSERT_TRUE(result.exited) << "killed by signal " << result.signal;
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err_writes, std::vector<std::string>{c.diagnostic}) << "one line, one write";
}

INSTANTIATE_TEST_SUITE_P(
    Devices, ProgramOutput,
    testing::Values(
        broken_output{"full_device", output_to::full_device, full_device_diagnostic},
        broken_output{"closed", output_to::closed, closed_diagnostic}),
    row_name());

#ifdef SIEVE_OUTPUT_FAULT_PATH
// Faults of standard output that no device at hand shows, made by a seccomp
// filter (support/output_fault.c) around the program; Linux only.
struct output_fault {
    const char* name;
    const char* fault;       // what output_fault is to make fail
    const char* out;         // what the reader gets
    const char* diagnostic;  // all of stderr; null: nothing reaches it
    const char* system_library_fault;  // why a system library fails it; null: none
};

class ProgramOutputFault : public testing::TestWithParam<output_fault> {};

TEST_P(ProgramOutputFault, LostLineIsAFailure) {
    const output_fault& c = GetParam();
    if (mruby_release::system && c.system_library_fault != nullptr) {
        GTEST_SKIP() << c.system_library_fault;
    }
    // Far longer than a run takes, so that only a hang meets it.
    const child_options options{output_to::pipe, false, std::chrono::seconds{20}};
    const outcome result =
        run_program(SIEVE_OUTPUT_FAULT_PATH, {"output_fault", c.fault, program}, plain_env, options);
    ASSERT_FALSE(result.timed_out) << "still running at the time limit";
    ASSERT_TRUE(result.exited) << "killed by signal " << result.signal;
    if (result.exit_code == SIEVE_OUTPUT_FAULT_UNAVAILABLE) GTEST_SKIP() << result.err;
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_EQ(result.out, c.out);
    if (c.diagnostic == nullptr) {
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_EQ(result.err_writes, std::vector<std::string>{c.diagnostic}) << "one line, one write";
    }
}

const std::string line = expected_line();

INSTANTIATE_TEST_SUITE_P(
    Faults, ProgramOutputFault,
    testing::Values(
        // The file system takes the line and loses it at close (NFS, FUSE).
        output_fault{"close_fails", "close", line.c_str(),
                     "sieve: write error: Input/output error\n", nullptr},
        // A device that takes nothing and reports no error: a full one.
        output_fault{"write_takes_nothing", "write", "",
                     "sieve: write error: No space left on device\n",
                     "the system library's print retries a write(2) that takes nothing "
                     "forever (mruby 3's through stdio, glibc's; 4.0's in its IO gem), "
                     "and standard C gives the host no way to stop it"},
        // The same at close, and standard error takes nothing either: the
        // diagnostic gives up within a bounded number of writes (output_fault
        // counts them) and the status stays a failure.
        output_fault{"close_fails_stderr_takes_nothing", "close-mute-stderr", line.c_str(),
                     nullptr, nullptr}),
    row_name());
#endif  // no seccomp: tests/CMakeLists.txt says so

// As for any filter: `sieve | head -c0` ends sieve quietly.
TEST(Program, ReaderGoneEndsItBySigpipe) {
    const outcome result =
        run_program(program, {"sieve"}, plain_env, {output_to::pipe_without_reader, false});
    EXPECT_FALSE(result.exited) << "exit status " << result.exit_code;
    EXPECT_EQ(result.signal, SIGPIPE);
    EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace sieve::test
