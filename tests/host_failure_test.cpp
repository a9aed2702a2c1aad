// The host's own paths, driven with states and scripts of the test's choosing.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mruby.h>

#include "diagnostics.hpp"
#include "host.hpp"
#include "script.hpp"
#include "support/child_process.hpp"
#include "support/failing_allocator.hpp"
#include "support/mruby_release.hpp"
#include "support/oracle.hpp"
#include "support/row_name.hpp"

namespace sieve::test {
namespace {

// Each case runs in a child of its own, so these may be process-wide.
failure_plan plan{};
long exit_at = 0;  // 0: never call exit

// The plan's allocator, which ends the process at request `exit_at`.
void* allocate_or_exit(void* block, std::size_t size, void*) {
    if (size != 0 && exit_at != 0 && plan.requests + 1 >= exit_at) std::exit(EXIT_FAILURE);
    return allocate_by_plan(block, size, &plan);
}

state_ptr default_state() { return open_state(); }

state_ptr no_state() { return state_ptr{}; }

// What mruby 4.0 returns when a gem's initialisation raised.
state_ptr state_left_failing() {
    state_ptr state = open_state();
    mrb_state* const mrb = state.get();
    mrb->exc = mrb_obj_ptr(mrb_exc_new(mrb, mrb_exc_get(mrb, "RuntimeError"), "gem", 3));
    return state;
}

// And when memory ran out there: its own NoMemoryError pending, which is
// all that says so where no request passed through the host.
state_ptr state_left_without_memory() {
    state_ptr state = open_state();
    state->exc = state->nomem_err;
    return state;
}

// What mruby 3.1 and 3.2's gem initialisation does when a gem's Ruby code
// raised.
state_ptr exit_inside_open() {
    exit_at = 100;
    return open_state(allocate_or_exit, nullptr);
}

state_ptr exit_inside_open_after_refusal() {
    plan.fail_from = 99;
    exit_at = 100;
    return open_state(allocate_or_exit, nullptr);
}

// A state that was refused one request, and collected garbage and got it on
// asking again. With a system library, what the script does next cannot be
// told from a half-made state's doing, and counts as memory; the tuned
// library ends every refusal it does not survive in its NoMemoryError, so
// the script's own exception stands.
state_ptr refused_once() {
    state_ptr state = open_state(allocate_by_plan, &plan);
    plan.fail_from = plan.requests + 1;
    mrb_free(state.get(), mrb_malloc(state.get(), 64));
    return state;
}

state_ptr refusing_from_now() {
    state_ptr state = open_state(allocate_by_plan, &plan);
    plan.fail_from = plan.requests + 1;
    plan.exhausted = 1;
    return state;
}

// Memory runs out only for a request above a mebibyte.
void* allocate_small_only(void* block, std::size_t size, void*) {
    if (size > (std::size_t{1} << 20)) return nullptr;
    return allocate_by_plan(block, size, &plan);
}

state_ptr refusing_big_requests() {
    return open_state(allocate_small_only, nullptr);
}

struct host_case {
    const char* name;
    state_ptr (*open)();
    const char* text;
    const char* diagnostic;  // the host's one line; null for a good run
    const char* out;         // what the script printed
    const char* skipped = nullptr;  // why the case cannot arise here, if it cannot
};

class Host : public testing::TestWithParam<host_case> {};

TEST_P(Host, ExitStatusOutputAndOneDiagnosticInOneWrite) {
    const host_case& c = GetParam();
    if (c.skipped != nullptr) GTEST_SKIP() << c.skipped;
    // The sequence of main, which closes standard output after a good run.
    const outcome result =
        run_in_child([&] { return sieve::close_output(sieve::run(c.open(), c.text)); });
    ASSERT_TRUE(result.exited) << "killed by signal " << result.signal;
    EXPECT_EQ(result.out, c.out);
    if (c.diagnostic == nullptr) {
        EXPECT_EQ(result.exit_code, EXIT_SUCCESS);
        EXPECT_EQ(result.err, "");
        return;
    }
    EXPECT_EQ(result.exit_code, EXIT_FAILURE);
    EXPECT_EQ(lines_starting_with(result.err, "sieve: "), std::vector<std::string>{c.diagnostic})
        << result.err;
    // The host speaks last: the whole line, alone, in the last write(2).
    ASSERT_FALSE(result.err_writes.empty());
    EXPECT_EQ(result.err_writes.back(), std::string(c.diagnostic) + "\n")
        << result.err_writes.size() << " writes: " << result.err;
}

const std::string line = expected_line();

const char* const open_returns =
    mruby_release::open_may_exit ? nullptr
                                 : "mruby 3.3 and 4.0 return from mrb_open when a gem's "
                                   "initialisation raises, and never exit inside it";

INSTANTIATE_TEST_SUITE_P(
    Cases, Host,
    testing::Values(
        host_case{"embedded_script", default_state, script, nullptr, line.c_str()},
        host_case{"null_state", no_state, script,
                  "sieve: cannot create interpreter state: not enough memory", ""},
        host_case{"state_left_failing", state_left_failing, script,
                  "sieve: cannot create interpreter state: its initialisation failed", ""},
        host_case{"state_left_without_memory", state_left_without_memory, script,
                  "sieve: cannot create interpreter state: not enough memory", ""},
        host_case{"exit_inside_open", exit_inside_open, script,
                  "sieve: cannot create interpreter state: its initialisation failed", "",
                  open_returns},
        host_case{"exit_inside_open_after_refusal", exit_inside_open_after_refusal, script,
                  "sieve: cannot create interpreter state: not enough memory", "",
                  open_returns},
        host_case{"raise", default_state, "raise 'boom'", "sieve: boom (RuntimeError)", ""},
        host_case{"raise_after_output", default_state,
                  "print 'partial'\nraise ArgumentError, 'late'", "sieve: late (ArgumentError)",
                  "partial"},
        host_case{"raise_in_method", default_state, "module M; def self.f; 1 / 0; end; end\nM.f",
                  "sieve: divided by 0 (ZeroDivisionError)", ""},
        host_case{"no_message", default_state, "raise TypeError, ''", "sieve: TypeError", ""},
        host_case{"default_message", default_state, "raise TypeError", "sieve: TypeError", ""},
        host_case{"no_memory_raised_by_script", default_state, "raise NoMemoryError, 'pretend'",
                  "sieve: pretend (NoMemoryError)", ""},
        host_case{"undefined_constant", default_state, "Sieve.sieve(10)",
                  "sieve: uninitialized constant Sieve (NameError)", ""},
        host_case{"syntax_error", default_state, "module Sieve\n  def self.sieve(max\nend\n",
                  "sieve: SyntaxError", ""},
        host_case{"line_breaks_escaped", default_state, "raise \"two\\nlines\\tand\\e\"",
                  "sieve: two\\nlines\\tand\\x1b (RuntimeError)", ""},
        host_case{"message_raises", default_state,
                  "class E < StandardError; def message; raise 'again'; end; end\nraise E",
                  "sieve: script failed; its exception could not be described", ""},
        host_case{"message_needs_memory_refused", refusing_big_requests,
                  "class E < StandardError; def message; 'x' * 10_000_000; end; end\nraise E",
                  "sieve: script failed; its exception could not be described", ""},
        host_case{"refused_then_raise", refused_once, "raise TypeError, 'half-made'",
                  mruby_release::tuned ? "sieve: half-made (TypeError)"
                                       : "sieve: cannot run the script: not enough memory",
                  ""},
        host_case{"memory_gone_before_parse", refusing_from_now, script,
                  "sieve: cannot parse the script: not enough memory", ""}),
    row_name());

struct long_message {
    const char* name;
    std::string text;        // the script
    std::string diagnostic;  // the host's line, all of stderr
};

class HostLongMessage : public testing::TestWithParam<long_message> {};

// Whole up to longest_diagnostic bytes, newline included; cut between
// characters, with "...", beyond.
TEST_P(HostLongMessage, IsOneAtomicLineCutOnlyWhenTooLong) {
    const long_message& c = GetParam();
    const outcome result = run_in_child([&] { return sieve::run(open_state(), c.text.c_str()); });
    ASSERT_TRUE(result.exited) << "killed by signal " << result.signal;
    EXPECT_EQ(result.exit_code, EXIT_FAILURE);
    EXPECT_EQ(result.err_writes, std::vector<std::string>{c.diagnostic});
}

std::string repeated(const std::string& unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += unit;
    return text;
}

const std::string prefix = std::string(program_name) + ": ";
const std::string ellipsis = "...\n";
const std::string suffix = " (RuntimeError)\n";
// The bytes a cut line keeps after the prefix, before its "...".
const std::size_t kept = longest_diagnostic - ellipsis.size() - prefix.size();

// Raising a message of `length` x's, which makes a line of `line_length`
// bytes when whole.
long_message of_line_length(const char* name, std::size_t line_length) {
    const std::size_t length = line_length - prefix.size() - suffix.size();
    const std::string whole = prefix + repeated("x", length) + suffix;
    return {name, "raise 'x' * " + std::to_string(length),
            line_length <= longest_diagnostic
                ? whole
                : whole.substr(0, longest_diagnostic - ellipsis.size()) + ellipsis};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostLongMessage,
    testing::Values(
        of_line_length("one_byte_short", longest_diagnostic - 1),
        of_line_length("longest", longest_diagnostic),
        of_line_length("one_byte_too_long", longest_diagnostic + 1),
        long_message{"ascii", "raise 'x' * 2000", prefix + repeated("x", kept) + ellipsis},
        long_message{"two_byte_characters", "raise \"\\u00e9\" * 600",
                     prefix + repeated("\u00e9", kept / 2) + ellipsis},
        long_message{"escapes", "raise \"\\n\" * 600", prefix + repeated("\\n", kept / 2) + ellipsis},
        long_message{"escape_across_the_cut",
                     "raise 'x' * " + std::to_string(kept - 2) + " + \"\\e\" * 2",
                     prefix + repeated("x", kept - 2) + ellipsis}),
    row_name());

TEST(HostSyntaxError, DetailComesFromTheParserAlone) {
    const outcome result = run_in_child([] { return sieve::run(open_state(), "print(1"); });
    ASSERT_TRUE(result.exited) << "killed by signal " << result.signal;
    EXPECT_EQ(result.exit_code, EXIT_FAILURE);
    // The parser's line says where and why; the host adds only the class.
    EXPECT_EQ(lines_starting_with(result.err, "line 1:").size(), 1u) << result.err;
    EXPECT_EQ(result.err.find("syntax error"), result.err.rfind("syntax error")) << result.err;
    EXPECT_EQ(lines_starting_with(result.err, "sieve: "), std::vector<std::string>{"sieve: SyntaxError"});
}

}  // namespace
}  // namespace sieve::test
