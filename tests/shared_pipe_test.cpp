// Runs of the program writing to one pipe at once, as in
// `xargs -P64 ... | sort`, each get their line whole: a write(2) of up to
// PIPE_BUF bytes to a pipe is atomic, so a line that leaves in one write
// cannot be torn; one that leaves in pieces can. The writes are counted
// directly: standard output is a sequenced-packet socket here, which keeps
// each write(2) as one message.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.hpp"
#include "support/mruby_release.hpp"
#include "support/oracle.hpp"

namespace sieve::test {
namespace {

// A system 3.1 or 4.0 writes each of print's four arguments on its own.
constexpr bool line_leaves_in_pieces = mruby_release::line_leaves_in_pieces;
constexpr std::size_t print_arguments = 4;

TEST(SharedPipe, LineLeavesInOneWriteThatAPipeTakesWhole) {
    const std::string line = expected_line();
    // PIPE_BUF is at least this on every POSIX system.
    ASSERT_LE(line.size(), std::size_t{_POSIX_PIPE_BUF});
    const outcome result =
        run_program(SIEVE_PROGRAM_PATH, {"sieve"}, {"PATH=/usr/bin:/bin", "LANG=C"}, {output_to::packets, false});
    ASSERT_TRUE(result.exited) << "killed by signal " << result.signal;
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    // Torn or not, every byte of the line arrives.
    EXPECT_EQ(result.out, line);
    if (line_leaves_in_pieces) {
        std::printf("mruby %s writes the line in %zu pieces; a torn line is its fault\n", MRUBY_VERSION,
                    result.out_writes.size());
        EXPECT_EQ(result.out_writes.size(), print_arguments) << "one write(2) per argument of print";
    } else {
        EXPECT_EQ(result.out_writes, std::vector<std::string>{line}) << "one line, one write";
    }
}

}  // namespace
}  // namespace sieve::test
