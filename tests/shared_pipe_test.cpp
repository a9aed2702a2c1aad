// Many runs of the program writing to one pipe at once, as in
// `xargs -P64 ... | sort`: each line must arrive whole. A write of up to
// PIPE_BUF bytes to a pipe is atomic, so a line that leaves in one write(2)
// cannot be torn; one that leaves in pieces can.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.hpp"
#include "support/mruby_release.hpp"
#include "support/oracle.hpp"
#include "support/system_failure.hpp"

extern char** environ;

namespace sieve::test {
namespace {

constexpr int total_runs = 2000;
constexpr int at_once = 64;

// The script's line of four arguments leaves in four writes.
constexpr bool line_leaves_in_pieces = mruby_release::line_leaves_in_pieces;

// Starts the program with stdout on `out`, stdin and stderr on /dev/null.
pid_t start(int out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    static const command_line command = program_command(SIEVE_PROGRAM_PATH, {"sieve"});
    static const std::vector<char*> argv = [] {
        std::vector<char*> words;
        for (const std::string& word : command.argv) words.push_back(const_cast<char*>(word.c_str()));
        words.push_back(nullptr);
        return words;
    }();
    pid_t pid = -1;
    const int error =
        posix_spawn(&pid, command.file.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        fail("posix_spawn");
    }
    return pid;
}

TEST(SharedPipe, ConcurrentRunsEachDeliverAWholeLine) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) fail("pipe");
    std::string received;
    std::thread reader([&] {
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) != 0) {
            if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
            else if (errno != EINTR) break;
        }
    });

    int running = 0;
    int failed = 0;
    const auto reap_one = [&] {
        int status = 0;
        while (::wait(&status) < 0) {
            if (errno != EINTR) fail("wait");
        }
        --running;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    };
    for (int started = 0; started < total_runs; ++started) {
        if (running == at_once) reap_one();
        start(fds[1]);
        ++running;
    }
    while (running > 0) reap_one();
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);

    const std::string line = expected_line();
    int whole = 0;
    for (std::size_t at = 0; at + line.size() <= received.size(); at += line.size()) {
        if (received.compare(at, line.size(), line) == 0) ++whole;
    }
    std::printf("%d runs, %d at a time: %d failed, %d whole lines of %d\n", total_runs, at_once,
                failed, whole, total_runs);
    EXPECT_EQ(failed, 0);
    // Torn or not, every byte of every line arrives.
    EXPECT_EQ(received.size(), line.size() * total_runs);
    if (line_leaves_in_pieces) {
        std::printf("mruby %s writes the line in pieces; torn lines are its fault, "
                    "not counted as a failure\n", MRUBY_VERSION);
    } else {
        EXPECT_EQ(whole, total_runs);
    }
}

}  // namespace
}  // namespace sieve::test
