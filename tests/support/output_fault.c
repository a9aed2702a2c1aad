/* Runs a program with a fault on its standard output that no device at hand
 * shows on demand, made by a seccomp filter (Linux only):
 *
 *   output_fault close PROGRAM ARG...   close(1) fails with EIO, as a file
 *                                       system that reports a lost write
 *                                       only at close (NFS, FUSE) does
 *   output_fault write PROGRAM ARG...   write(1) returns 0: nothing taken,
 *                                       no error
 *   output_fault close-mute-stderr PROGRAM ARG...
 *                                       close(1) fails with EIO, and write(2)
 *                                       returns 0, each after a pause of
 *                                       PAUSE_MS, from a supervisor that
 *                                       counts them; past WRITE_LIMIT of them
 *                                       it fails them with EIO instead, so
 *                                       that a program that keeps retrying
 *                                       gets out, and exits
 *                                       SIEVE_OUTPUT_FAULT_UNBOUNDED once the
 *                                       program has ended
 *
 * The pause makes the count a bound: a program that gives up on standard
 * error after a while makes few writes, one that retries without end makes
 * WRITE_LIMIT of them.
 *
 * The descriptors themselves are left alone: under "close" fd 1 stays open,
 * and the reader sees the end of output when the program exits. When the
 * filter cannot be had (an emulator such as qemu-user refuses seccomp) it
 * says why on stderr and exits SIEVE_OUTPUT_FAULT_UNAVAILABLE, so that the
 * test skips instead of failing. */
#define _GNU_SOURCE /* syscall */
#include <errno.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "output_fault.h"

#if defined(__x86_64__) && !defined(__ILP32__)
#define OWN_ARCH AUDIT_ARCH_X86_64
#elif defined(__i386__)
#define OWN_ARCH AUDIT_ARCH_I386
#elif defined(__aarch64__)
#define OWN_ARCH AUDIT_ARCH_AARCH64
#elif defined(__arm__) && defined(__ARMEL__)
#define OWN_ARCH AUDIT_ARCH_ARM
#endif

/* A descriptor that is never open: closing it fails with EBADF, or with the
 * filter's EIO once the filter is in force. */
enum { probe_fd = 0x7ffffff0 };

/* close-mute-stderr's supervisor: the pause before each answer, and the
 * writes answered with 0 before it fails them. */
enum { PAUSE_MS = 1, WRITE_LIMIT = 2000 };

/* The low half of a system call's first argument, where the kernel reads a
 * descriptor from. */
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define FD_ARG offsetof(struct seccomp_data, args[0])
#else
#define FD_ARG (offsetof(struct seccomp_data, args[0]) + 4)
#endif

/* Where this program says what went wrong: stderr, or under the filter of
 * close-mute-stderr a copy of it that the filter leaves alone. */
static int report_fd = 2;

static int refuse(const char *what) {
    dprintf(report_fd, "output_fault: %s: %s\n", what, strerror(errno));
    return SIEVE_OUTPUT_FAULT_UNAVAILABLE;
}

#ifdef OWN_ARCH
/* Puts the filter in force for this process and what it executes: close of
 * `close_fd` fails with EIO, write to `write_fd` meets `write_action`. With
 * `listener`, the filter's notifications go to the descriptor stored there.
 * Returns 0, or what refuse() returns. */
static int install(unsigned close_fd, unsigned write_fd, unsigned write_action, int *listener) {
    /* Jumps count the instructions they skip. A system call of another ABI
     * has other numbers: it passes. */
    struct sock_filter code[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, OWN_ARCH, 0, 10),
        /* 2 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        /* 3 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close, 0, 4),
        /* 4 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, FD_ARG),
        /* 5 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, probe_fd, 1, 0),
        /* 6 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, close_fd, 0, 5),
        /* 7 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        /* 8 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 0, 3),
        /* 9 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, FD_ARG),
        /* 10 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, write_fd, 0, 1),
        /* 11 */ BPF_STMT(BPF_RET | BPF_K, write_action),
        /* 12 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const struct sock_fprog program = {sizeof code / sizeof code[0], code};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return refuse("PR_SET_NO_NEW_PRIVS");
    const unsigned flags = listener != NULL ? SECCOMP_FILTER_FLAG_NEW_LISTENER : 0;
    const long result = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, flags, &program);
    if (result < 0) return refuse("SECCOMP_SET_MODE_FILTER");
    if (listener != NULL) *listener = (int)result;
    /* An emulator may accept the filter and apply it to its own calls only. */
    errno = 0;
    if (close(probe_fd) == 0 || errno != EIO) {
        errno = errno == 0 ? EINVAL : errno;
        return refuse("the filter is not in force");
    }
    return 0;
}

/* Hands descriptor `fd` over `channel`, or receives one (returns -1 when
 * none came). */
static int send_fd(int channel, int fd) {
    char byte = 0;
    struct iovec data = {&byte, 1};
    union { struct cmsghdr header; char space[CMSG_SPACE(sizeof(int))]; } control;
    memset(&control, 0, sizeof control);
    struct msghdr message = {.msg_iov = &data, .msg_iovlen = 1,
                             .msg_control = control.space, .msg_controllen = sizeof control.space};
    struct cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    memcpy(CMSG_DATA(header), &fd, sizeof fd);
    return sendmsg(channel, &message, 0) == 1 ? 0 : -1;
}

static int receive_fd(int channel) {
    char byte;
    struct iovec data = {&byte, 1};
    union { struct cmsghdr header; char space[CMSG_SPACE(sizeof(int))]; } control;
    struct msghdr message = {.msg_iov = &data, .msg_iovlen = 1,
                             .msg_control = control.space, .msg_controllen = sizeof control.space};
    if (recvmsg(channel, &message, MSG_CMSG_CLOEXEC) != 1) return -1;
    struct cmsghdr *header = CMSG_FIRSTHDR(&message);
    if (header == NULL || header->cmsg_type != SCM_RIGHTS) return -1;
    int fd;
    memcpy(&fd, CMSG_DATA(header), sizeof fd);
    return fd;
}

/* Answers the writes that `listener` reports until the program is gone
 * (`program`, its pidfd, is readable); returns how many there were. */
static long supervise(int listener, int program) {
    struct seccomp_notif_sizes sizes;
    if (syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0) return -1;
    struct seccomp_notif *request = calloc(1, sizes.seccomp_notif);
    struct seccomp_notif_resp *answer = calloc(1, sizes.seccomp_notif_resp);
    if (request == NULL || answer == NULL) return -1;
    const struct timespec pause = {0, PAUSE_MS * 1000000L};
    long writes = 0;
    for (;;) {
        struct pollfd ready[2] = {{listener, POLLIN, 0}, {program, POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (!(ready[0].revents & POLLIN)) {
            if (ready[1].revents != 0) break;
            continue;
        }
        memset(request, 0, sizes.seccomp_notif);
        if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, request) != 0) continue;
        ++writes;
        memset(answer, 0, sizes.seccomp_notif_resp);
        answer->id = request->id;
        answer->error = writes > WRITE_LIMIT ? -EIO : 0;
        if (writes <= WRITE_LIMIT) nanosleep(&pause, NULL);
        /* Fails when the program was killed meanwhile: nothing to answer. */
        ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, answer);
    }
    free(request);
    free(answer);
    return writes;
}

/* close-mute-stderr: the program runs in a child under the filter, and this
 * process answers its writes to standard error. */
static int run_supervised(char **argv) {
    int channel[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return refuse("socketpair");
    const pid_t child = fork();
    if (child < 0) return refuse("fork");
    if (child == 0) {
        close(channel[0]);
        report_fd = fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (report_fd < 0) _exit(126);
        int listener = -1;
        const int refused = install(1, 2, SECCOMP_RET_USER_NOTIF, &listener);
        if (refused != 0) _exit(refused);
        /* From here on, this child's writes to stderr wait for the parent. */
        if (send_fd(channel[1], listener) != 0) _exit(126);
        close(listener);
        close(channel[1]);
        execv(argv[0], argv);
        _exit(127);
    }
    close(channel[1]);
    const int program = (int)syscall(SYS_pidfd_open, child, 0);
    const int listener = receive_fd(channel[0]);
    close(channel[0]);
    long writes = 0;
    if (listener >= 0) writes = program >= 0 ? supervise(listener, program) : -1;
    /* A program left unanswered would wait for ever. */
    if (writes < 0) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return refuse("waitpid");
    }
    if (writes < 0) return refuse("answering the program's writes");
    if (writes > WRITE_LIMIT) {
        fprintf(stderr, "output_fault: %s kept writing to standard error: %ld writes, the "
                        "first %d taking nothing\n", argv[0], writes, WRITE_LIMIT);
        return SIEVE_OUTPUT_FAULT_UNBOUNDED;
    }
    if (WIFSIGNALED(status)) {
        fprintf(stderr, "output_fault: %s killed by signal %d\n", argv[0], WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}
#endif

int main(int argc, char **argv) {
    const char *modes[] = {"close", "write", "close-mute-stderr"};
    int mode = 0;
    while (argc >= 3 && mode < 3 && strcmp(argv[1], modes[mode]) != 0) ++mode;
    if (argc < 3 || mode == 3) {
        fprintf(stderr, "usage: output_fault close|write|close-mute-stderr PROGRAM [ARG...]\n");
        return 2;
    }
#ifndef OWN_ARCH
    fprintf(stderr, "output_fault: this architecture's audit number is not known here\n");
    return SIEVE_OUTPUT_FAULT_UNAVAILABLE;
#else
    if (mode == 2) return run_supervised(argv + 2);
    /* The descriptor each fault is for; probe_fd, which is never written
     * to, stands for none. An "error" of 0 makes a write return 0 without
     * failing. */
    const int refused = mode == 0 ? install(1, probe_fd, SECCOMP_RET_ERRNO | 0, NULL)
                                  : install(probe_fd, 1, SECCOMP_RET_ERRNO | 0, NULL);
    if (refused != 0) return refused;
    execv(argv[2], argv + 2);
    fprintf(stderr, "output_fault: %s: %s\n", argv[2], strerror(errno));
    return 127;
#endif
}
