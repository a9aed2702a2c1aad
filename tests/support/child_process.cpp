#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "system_failure.hpp"

namespace sieve::test {

namespace {

struct pipe_fds {
    int read = -1;
    int write = -1;
};

pipe_fds make_pipe() {
    int fds[2];
    if (::pipe(fds) != 0) fail("pipe");
    return {fds[0], fds[1]};
}

// Like a pipe, but each write arrives as one message of its own.
pipe_fds make_packet_channel() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) fail("socketpair");
    if (::shutdown(fds[0], SHUT_WR) != 0 || ::shutdown(fds[1], SHUT_RD) != 0) fail("shutdown");
    return {fds[0], fds[1]};
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The child's set-up makes only async-signal-safe calls, so that
// run_program's path to execve is sound even after a threaded fork.
void redirect(int fd, int target) {
    if (::dup2(fd, target) < 0) ::_exit(126);
}

void open_onto(const char* path, int flags, int target) {
    const int fd = ::open(path, flags);
    if (fd < 0) ::_exit(126);
    redirect(fd, target);
    ::close(fd);
}

void set_up_child(const child_options& options, const pipe_fds& out, const pipe_fds& err) {
    // The dispositions a program started from a shell would have.
    ::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.close_stdin) {
        ::close(STDIN_FILENO);
    } else {
        open_onto("/dev/null", O_RDONLY, STDIN_FILENO);
    }
    switch (options.stdout_to) {
    case output_to::pipe:
    case output_to::pipe_without_reader:
    case output_to::packets:
        redirect(out.write, STDOUT_FILENO);
        break;
    case output_to::full_device:
        open_onto("/dev/full", O_WRONLY, STDOUT_FILENO);
        break;
    case output_to::closed:
        ::close(STDOUT_FILENO);
        break;
    }
    redirect(err.write, STDERR_FILENO);
    if (out.read >= 0) ::close(out.read);
    ::close(out.write);
    ::close(err.read);
    ::close(err.write);
}

// Drains stdout and stderr together so that neither child stream can block
// while the other is being read; `out_fd` may be -1 (nothing to read), and
// keeps each write's bounds where `out_packets`. Returns false when the
// time limit ran out first.
bool collect(int out_fd, bool out_packets, int err_fd, std::chrono::milliseconds limit, outcome& result) {
    using clock = std::chrono::steady_clock;
    const clock::time_point deadline = clock::now() + limit;
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    int open_count = out_fd >= 0 ? 2 : 1;
    // A packet longer than the buffer would be cut: diagnostics and the line
    // are far shorter.
    std::vector<char> buffer(std::size_t{1} << 16);
    while (open_count > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0) break;
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0) {
            if (errno == EINTR) continue;
            fail("poll");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (n > 0) {
                const std::string_view data(buffer.data(), static_cast<std::size_t>(n));
                if (i == 0) {
                    result.out.append(data);
                    if (out_packets) result.out_writes.emplace_back(data);
                } else {
                    result.err.append(data);
                    result.err_writes.emplace_back(data);
                }
            } else if (n == 0 || errno != EINTR) {
                close_fd(fds[i].fd);
                --open_count;
            }
        }
    }
    for (pollfd& p : fds) close_fd(p.fd);
    return open_count == 0;
}

}  // namespace

outcome run_in_child(const std::function<int()>& body, const child_options& options) {
    const bool out_packets = options.stdout_to == output_to::packets;
    pipe_fds out = out_packets ? make_packet_channel() : make_pipe();
    pipe_fds err = make_packet_channel();
    if (options.stdout_to == output_to::pipe_without_reader) {
        // Gone before the child can write, so that its first write meets it.
        close_fd(out.read);
    }
    // Nothing buffered in the parent may be written twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) fail("fork");
    if (pid == 0) {
        set_up_child(options, out, err);
        const int status = body();
        // Like a return from main: whatever stdio still buffers goes out.
        std::exit(status);
    }
    ::close(out.write);
    ::close(err.write);
    outcome result;
    if (!collect(out.read, out_packets, err.read, options.time_limit, result)) {
        result.timed_out = true;
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) fail("waitpid");
    }
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

command_line program_command(const std::string& path, const std::vector<std::string>& args) {
#ifdef SIEVE_PROGRAM_EMULATOR
    // qemu-user's -0 sets the program's argv[0]; without one it gives the
    // program's path, so an empty argv cannot be passed through it.
    const std::vector<std::string> emulator = {SIEVE_PROGRAM_EMULATOR};
    command_line command{emulator.front(), emulator};
    if (!args.empty()) command.argv.insert(command.argv.end(), {"-0", args.front()});
    command.argv.push_back(path);
    if (!args.empty()) command.argv.insert(command.argv.end(), args.begin() + 1, args.end());
    return command;
#else
    return {path, args};
#endif
}

outcome run_program(const std::string& path, const std::vector<std::string>& args,
                    const std::vector<std::string>& env, const child_options& options) {
    // Built before the fork: the child only calls execve.
    const command_line command = program_command(path, args);
    std::vector<char*> argv;
    for (const std::string& arg : command.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& var : env) envp.push_back(const_cast<char*>(var.c_str()));
    envp.push_back(nullptr);
    return run_in_child(
        [&] {
            ::execve(command.file.c_str(), argv.data(), envp.data());
            ::_exit(127);
            return 127;
        },
        options);
}

std::vector<std::string> lines_starting_with(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace sieve::test
