// Memory running out at every point of a whole run: inside this process
// through the interpreter's allocator function, and in the real program
// through the C library's allocator (a preloaded malloc that fails).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <mruby.h>

#include "diagnostics.hpp"
#include "host.hpp"
#include "script.hpp"
#include "state.hpp"
#include "support/address_sanitizer.hpp"
#include "support/captured_stdout.hpp"
#include "support/child_process.hpp"
#include "support/failing_allocator.hpp"
#include "support/mruby_release.hpp"
#include "support/oracle.hpp"
#include "support/system_failure.hpp"

namespace sieve::test {
namespace {

// A system library is only measured (mruby_release.hpp says why).
constexpr bool interpreter_is_memory_safe = mruby_release::memory_safe;

// What the host says when memory runs out, one for each stage that can meet
// it; with the tuned interpreter a run that meets exhaustion must end in one
// of these, and each must be met somewhere in a whole run.
const std::vector<std::string> memory_diagnostics = [] {
    std::vector<std::string> lines;
    for (const std::string_view text :
         {diagnostic::state_without_memory, diagnostic::parser_without_memory,
          diagnostic::script_without_memory}) {
        lines.push_back(std::string(program_name) + ": " + std::string(text));
    }
    return lines;
}();

enum class mode { single_request, exhausted };

std::string name_of(mode m) { return m == mode::exhausted ? "exhausted" : "single_request"; }

// What a whole run asks for, and how long a run may take before it counts as
// hung: many times as long as the whole run took (milliseconds, longer with
// sanitizers or GC stress, longer again on a loaded machine), and never less
// than a few seconds.
struct whole_run {
    long requests = 0;
    std::chrono::milliseconds hang_limit{};
};

whole_run counted(long requests, std::chrono::steady_clock::time_point start) {
    using std::chrono::milliseconds;
    const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    return {requests, std::max<milliseconds>(std::chrono::seconds{3}, took * 50)};
}

struct sweep {
    long good = 0;          // exit 0 with the whole line
    long reported = 0;      // exit 1 with one diagnostic
    long crashed = 0;       // killed by a signal: inside the interpreter
    long hung = 0;          // still running at the limit: inside the interpreter
    long stray_output = 0;  // bytes on stdout other than the whole line
    long stray_errors = 0;  // lines on stderr besides the host's diagnostic
    std::map<std::string, long> diagnostics;  // the host's line -> runs
};

// What mruby itself did wrong at request `n`: a failure with the tuned
// interpreter, only a figure with a system library.
void interpreter_fault(long n, const std::string& what) {
    if (interpreter_is_memory_safe) ADD_FAILURE() << "request " << n << ": " << what;
}

// Where a sweep runs, and whether it can see what a crashed run printed.
struct sweep_site {
    const char* name;
    // stdout unbuffered: in the real program, stdio's buffer dies with the
    // process.
    bool sees_output_of_crashes;
};

// Judges the run in which request `n` failed (all from `n` on when
// exhausted). The host's own duties hold for any interpreter.
void judge(const sweep_site& site, long n, const outcome& result, sweep& s) {
    const std::string line = expected_line();
    if (result.timed_out) {
        ++s.hung;
        interpreter_fault(n, "the run hung");
        return;
    }
    if (!result.exited) {
        ++s.crashed;
        interpreter_fault(n, "killed by signal " + std::to_string(result.signal));
        // mruby prints an exception that no protection catches, then
        // aborts: that one would be the host's fault.
        if (site.sees_output_of_crashes) {
            EXPECT_EQ(result.out.find("Out of memory"), std::string::npos)
                << "request " << n << ": an exception escaped the host's protection";
        }
        return;
    }
    if (result.exit_code == EXIT_SUCCESS) {
        ++s.good;
        EXPECT_EQ(result.out, line) << "request " << n << " failed, yet the run succeeded";
        EXPECT_EQ(result.err, "") << "request " << n;
        return;
    }
    ++s.reported;
    EXPECT_EQ(result.exit_code, EXIT_FAILURE) << "request " << n;
    const std::vector<std::string> reports = lines_starting_with(result.err, "sieve: ");
    EXPECT_EQ(reports.size(), 1u) << "request " << n << " failed without one diagnostic: "
                                  << result.err;
    if (reports.empty()) return;
    ++s.diagnostics[reports.front()];
    if (result.err != reports.front() + "\n") {
        ++s.stray_errors;
        interpreter_fault(n, "more than the diagnostic on stderr: " + result.err);
    }
    if (!result.out.empty() && result.out != line) {
        ++s.stray_output;
        interpreter_fault(n, "stdout carries more or less than the line: " + result.out);
    }
    if (interpreter_is_memory_safe) {
        // Whatever mruby turned it into on the way, it was memory.
        EXPECT_NE(std::find(memory_diagnostics.begin(), memory_diagnostics.end(), reports.front()),
                  memory_diagnostics.end())
            << "request " << n << ": memory ran out, yet the diagnostic is " << reports.front();
    }
}

// Runs `attempt(n)` for every request of a whole run and checks the figures.
void sweep_every_request(const sweep_site& site, mode m, long requests,
                         const std::function<outcome(long)>& attempt) {
    ASSERT_GT(requests, 0);
    sweep s;
    for (long n = 1; n <= requests; ++n) judge(site, n, attempt(n), s);

    std::printf("%s, allocation %s: %ld runs, %ld good, %ld reported, %ld crashed, %ld hung, "
                "%ld with stray stdout, %ld with stray stderr\n",
                site.name, name_of(m).c_str(), requests, s.good, s.reported, s.crashed, s.hung,
                s.stray_output, s.stray_errors);
    for (const auto& [text, runs] : s.diagnostics) std::printf("  %6ld  %s\n", runs, text.c_str());

    // Running out of memory must fail at least the very first request's run.
    EXPECT_GT(s.reported, 0);
    if (interpreter_is_memory_safe && m == mode::exhausted) {
        // Every stage's memory failure is reached, so each diagnostic is shown
        // to be produced by a real failure and not just listed.
        for (const std::string& text : memory_diagnostics) {
            EXPECT_GT(s.diagnostics[text], 0) << "never seen: " << text;
        }
    }
}

class AllocationFailure : public testing::TestWithParam<mode> {};


// In this process: mruby's allocator function, through the host's own
// open_state and run.

whole_run in_host_run(const char* text) {
    const auto start = std::chrono::steady_clock::now();
    failure_plan counter{};
    captured_stdout capture;
    const int status = sieve::run(open_state(allocate_by_plan, &counter), text);
    const std::string printed = capture.release();
    EXPECT_EQ(status, EXIT_SUCCESS);
    EXPECT_EQ(printed, expected_line());
    return counted(counter.requests, start);
}

// `text` prints the script's line: every request of its whole run fails in turn.
void sweep_in_host(const char* site, mode m, const char* text) {
    const whole_run whole = in_host_run(text);
    sweep_every_request({site, true}, m, whole.requests, [m, text, &whole](long n) {
        return run_in_child(
            [n, m, text] {
                // Unbuffered, so that what mruby prints before it aborts is seen.
                std::setvbuf(stdout, nullptr, _IONBF, 0);
                failure_plan plan{n, m == mode::exhausted, 0};
                return sieve::run(open_state(allocate_by_plan, &plan), text);
            },
            {output_to::pipe, false, whole.hang_limit});
    });
}

TEST_P(AllocationFailure, InterpreterAllocatorNeverPassesForSuccessNorFailsSilently) {
    sweep_in_host("in the host", GetParam(), script);
}

// The script's tree fits in the first page of the parser's pool (mruby's
// pages are of 16000 bytes), which mrb_parser_new takes: memory never runs
// out midway through its parse. Behind a literal of a thousand elements, the
// parse takes further pages, and each of them can be refused.
const std::string script_behind_a_long_literal = [] {
    std::string text = "_ = [";
    for (int i = 0; i < 1000; ++i) text += "0, ";
    return text + "0]\n" + script;
}();

TEST_P(AllocationFailure, InterpreterAllocatorMidParseNeverPassesForSuccessNorFailsSilently) {
    sweep_in_host("in the host, a long parse", GetParam(), script_behind_a_long_literal.c_str());
}

// The real program, as built, with the C library's allocator failing under it.

// AddressSanitizer replaces malloc itself, and its library must be the first
// the program loads: a preloaded malloc cannot run under it.
#if defined(SIEVE_FAILING_MALLOC_PATH) && !defined(SIEVE_ADDRESS_SANITIZER)
#define SIEVE_MALLOC_CAN_FAIL 1
#endif

#ifdef SIEVE_MALLOC_CAN_FAIL
const std::string program = SIEVE_PROGRAM_PATH;

// The preloaded allocator. LD_PRELOAD is a list split at blanks and colons,
// so from a build path holding one it is reached through a link in a
// directory of its own, removed again by the process that made it (forked
// children run static destructors too).
class preload_library {
public:
    preload_library() : path_(SIEVE_FAILING_MALLOC_PATH) {
        if (path_.find_first_of(" \t:") == std::string::npos) return;
        std::string dir = "/tmp/sieve-preload.XXXXXX";
        if (::mkdtemp(dir.data()) == nullptr) fail("mkdtemp");
        dir_ = dir;
        link_ = dir + "/failing_malloc.so";
        if (::symlink(path_.c_str(), link_.c_str()) != 0) fail("symlink");
        path_ = link_;
    }
    ~preload_library() {
        if (link_.empty() || ::getpid() != maker_) return;
        ::unlink(link_.c_str());
        ::rmdir(dir_.c_str());
    }
    preload_library(const preload_library&) = delete;
    preload_library& operator=(const preload_library&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string dir_;
    std::string link_;
    pid_t maker_ = ::getpid();
};

// The preloaded allocator's settings, as tests/support/failing_malloc.c reads them.
std::vector<std::string> preload_env(const std::vector<std::string>& settings) {
    static const preload_library library;
    std::vector<std::string> env = {"LD_PRELOAD=" + library.path()};
    env.insert(env.end(), settings.begin(), settings.end());
    return env;
}

whole_run program_run() {
    const auto start = std::chrono::steady_clock::now();
    // Named after this process: ctest runs the modes side by side.
    const std::string count_file =
        testing::TempDir() + "sieve_malloc_requests." + std::to_string(::getpid());
    const outcome result = run_program(program, {"sieve"},
                                       preload_env({"SIEVE_COUNT_FILE=" + count_file}));
    EXPECT_TRUE(result.exited && result.exit_code == EXIT_SUCCESS) << result.err;
    EXPECT_EQ(result.out, expected_line());
    long requests = 0;
    std::ifstream(count_file) >> requests;
    std::remove(count_file.c_str());
    return counted(requests, start);
}
#endif

TEST_P(AllocationFailure, ProgramUnderFailingMallocNeverPassesForSuccessNorFailsSilently) {
#if !defined(SIEVE_FAILING_MALLOC_PATH)
    GTEST_SKIP() << "failing the C library's malloc needs LD_PRELOAD with glibc (Linux)";
#elif !defined(SIEVE_MALLOC_CAN_FAIL)
    GTEST_SKIP() << "AddressSanitizer owns malloc and must be loaded first: a preloaded malloc "
                    "cannot fail under it (the sweep in the host covers the interpreter)";
#else
    const mode m = GetParam();
    const whole_run whole = program_run();
    sweep_every_request({"the program", false}, m, whole.requests, [m, &whole](long n) {
        return run_program(program, {"sieve"},
                           preload_env({"SIEVE_FAIL_REQUEST=" + std::to_string(n),
                                        m == mode::exhausted ? "SIEVE_FAIL_EXHAUSTED=1"
                                                             : "SIEVE_FAIL_EXHAUSTED=0"}),
                           {output_to::pipe, false, whole.hang_limit});
    });
#endif
}

INSTANTIATE_TEST_SUITE_P(Modes, AllocationFailure,
                         testing::Values(mode::single_request, mode::exhausted),
                         [](const testing::TestParamInfo<mode>& p) { return name_of(p.param); });

}  // namespace
}  // namespace sieve::test
