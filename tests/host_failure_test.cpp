// The host's own failure paths, driven with states and scripts of the test's
// choosing.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mruby.h>

#include "host.hpp"
#include "script.hpp"
#include "support/child_process.hpp"
#include "support/oracle.hpp"

namespace sieve::test {
namespace {

outcome run_host(mrb_state* (*open)(), const char* text) {
    return run_in_child([&] { return sieve::run(open(), text); });
}

mrb_state* null_state() { return nullptr; }

TEST(Host, EmbeddedScriptSucceeds) {
    const outcome result = run_host(mrb_open, script);
    ASSERT_TRUE(result.exited) << "killed by signal " << result.signal;
    EXPECT_EQ(result.exit_code, EXIT_SUCCESS);
    EXPECT_EQ(result.out, expected_line());
    EXPECT_EQ(result.err, "");
}

TEST(Host, NullStateIsReportedNotUsed) {
    const outcome result = run_host(null_state, script);
    ASSERT_TRUE(result.exited) << "killed by signal " << result.signal;
    EXPECT_EQ(result.exit_code, EXIT_FAILURE);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "sieve: cannot create interpreter state: not enough memory\n");
}

struct failing_script {
    const char* name;
    const char* text;
    const char* diagnostic;  // the host's one line
    const char* out;         // what the script printed before failing
};

class HostScript : public testing::TestWithParam<failing_script> {};

TEST_P(HostScript, FailureIsReportedOnce) {
    const failing_script& c = GetParam();
    const outcome result = run_host(mrb_open, c.text);
    ASSERT_TRUE(result.exited) << "killed by signal " << result.signal;
    EXPECT_EQ(result.exit_code, EXIT_FAILURE);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(lines_starting_with(result.err, "sieve: "), std::vector<std::string>{c.diagnostic})
        << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, HostScript,
    testing::Values(
        failing_script{"raise", "raise 'boom'", "sieve: boom (RuntimeError)", ""},
        failing_script{"raise_after_output", "print 'partial'\nraise ArgumentError, 'late'",
                       "sieve: late (ArgumentError)", "partial"},
        failing_script{"raise_in_method", "module M; def self.f; 1 / 0; end; end\nM.f",
                       "sieve: divided by 0 (ZeroDivisionError)", ""},
        failing_script{"no_message", "raise TypeError, ''", "sieve: TypeError", ""},
        failing_script{"no_memory_raised_by_script", "raise NoMemoryError, 'pretend'",
                       "sieve: pretend (NoMemoryError)", ""},
        failing_script{"undefined_method", "Sieve.sieve(10)",
                       "sieve: uninitialized constant Sieve (NameError)", ""},
        failing_script{"syntax_error", "module Sieve\n  def self.sieve(max\nend\n",
                       "sieve: SyntaxError", ""}),
    [](const testing::TestParamInfo<failing_script>& p) { return std::string(p.param.name); });

TEST(Host, SyntaxErrorDetailComesFromTheParserAlone) {
    const outcome result = run_host(mrb_open, "print(1");
    ASSERT_TRUE(result.exited) << "killed by signal " << result.signal;
    EXPECT_EQ(result.exit_code, EXIT_FAILURE);
    // The parser's line says where and why; the host adds only the class.
    EXPECT_EQ(lines_starting_with(result.err, "line 1:").size(), 1u) << result.err;
    EXPECT_EQ(result.err.find("syntax error"), result.err.rfind("syntax error")) << result.err;
    EXPECT_EQ(lines_starting_with(result.err, "sieve: "), std::vector<std::string>{"sieve: SyntaxError"});
}

}  // namespace
}  // namespace sieve::test
