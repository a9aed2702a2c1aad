// Runs code in a child process with its standard streams redirected, so
// that tests can see exit status, output and crashes without being taken
// down by them.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace sieve::test {

enum class output_to {
    pipe,         // captured into outcome::out
    full_device,  // /dev/full: every write fails with ENOSPC
    closed,       // descriptor 1 closed: every write fails with EBADF
    pipe_without_reader,  // a pipe whose reader is gone: a write raises SIGPIPE
    packets,      // a sequenced-packet socket: captured into outcome::out and outcome::out_writes
};

struct child_options {
    output_to stdout_to = output_to::pipe;
    bool close_stdin = false;  // otherwise stdin reads from /dev/null
    std::chrono::milliseconds time_limit{60'000};  // then the child is killed
};

struct outcome {
    bool exited = false;   // returned normally; otherwise killed by a signal
    int exit_code = -1;    // valid when exited
    int signal = 0;        // valid when !exited
    bool timed_out = false;  // killed for running past the time limit
    std::string out;
    // With output_to::packets, what the child wrote to stdout, one element
    // per write(2), as err_writes.
    std::vector<std::string> out_writes;
    std::string err;
    // What the child wrote to stderr, one element per write(2): stderr is a
    // sequenced-packet socket, which keeps each write's bounds.
    std::vector<std::string> err_writes;
};

// Runs `body` in a forked child and exits the child with its return value.
// The test process must have one thread when it forks: `body` runs ordinary
// code (the host, the interpreter) in the child.
outcome run_in_child(const std::function<int()>& body, const child_options& options = {});

// What runs `path` with `args` (argv[0] included): the file to execute and
// its whole argv. That is `path` itself, or in a cross build the emulator
// the tests run under (SIEVE_PROGRAM_EMULATOR), told the program's argv[0].
struct command_line {
    std::string file;
    std::vector<std::string> argv;
};
command_line program_command(const std::string& path, const std::vector<std::string>& args);

// Executes `path` with `args` (argv[0] included) and the environment `env`,
// through program_command.
outcome run_program(const std::string& path, const std::vector<std::string>& args,
                    const std::vector<std::string>& env, const child_options& options = {});

// Lines of `text` that start with `prefix`.
std::vector<std::string> lines_starting_with(const std::string& text, const std::string& prefix);

}  // namespace sieve::test
