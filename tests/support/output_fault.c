/* Runs a program with a fault on its standard output that no device at hand
 * shows on demand, made by a seccomp filter (Linux only):
 *
 *   output_fault close PROGRAM ARG...   close(1) fails with EIO, as a file
 *                                       system that reports a lost write
 *                                       only at close (NFS, FUSE) does
 *   output_fault write PROGRAM ARG...   write(1) returns 0: nothing taken,
 *                                       no error
 *
 * The descriptor itself is left alone: under "close" it stays open, and the
 * reader sees the end of output when the program exits. When the filter
 * cannot be had (an emulator such as qemu-user refuses seccomp) it says why
 * on stderr and exits SIEVE_OUTPUT_FAULT_UNAVAILABLE, so that the test
 * skips instead of failing. */
#define _GNU_SOURCE /* syscall */
#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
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

/* The low half of a system call's first argument, where the kernel reads a
 * descriptor from. */
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define FD_ARG offsetof(struct seccomp_data, args[0])
#else
#define FD_ARG (offsetof(struct seccomp_data, args[0]) + 4)
#endif

static int refuse(const char *what) {
    fprintf(stderr, "output_fault: %s: %s\n", what, strerror(errno));
    return SIEVE_OUTPUT_FAULT_UNAVAILABLE;
}

int main(int argc, char **argv) {
    if (argc < 3 || (strcmp(argv[1], "close") != 0 && strcmp(argv[1], "write") != 0)) {
        fprintf(stderr, "usage: output_fault close|write PROGRAM [ARG...]\n");
        return 2;
    }
#ifndef OWN_ARCH
    fprintf(stderr, "output_fault: this architecture's audit number is not known here\n");
    return SIEVE_OUTPUT_FAULT_UNAVAILABLE;
#else
    const int faulty_close = strcmp(argv[1], "close") == 0;
    /* The descriptor each fault is for; probe_fd, which is never written
     * to, stands for none. */
    const unsigned close_fd = faulty_close ? 1 : probe_fd;
    const unsigned write_fd = faulty_close ? probe_fd : 1;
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
        /* 11: an "error" of 0 makes the call return 0 without failing */
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),
        /* 12 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const struct sock_fprog program = {sizeof code / sizeof code[0], code};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return refuse("PR_SET_NO_NEW_PRIVS");
    if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
        return refuse("SECCOMP_SET_MODE_FILTER");
    }
    /* An emulator may accept the filter and apply it to its own calls only. */
    errno = 0;
    if (close(probe_fd) == 0 || errno != EIO) {
        errno = errno == 0 ? EINVAL : errno;
        return refuse("the filter is not in force");
    }
    execv(argv[2], argv + 2);
    fprintf(stderr, "output_fault: %s: %s\n", argv[2], strerror(errno));
    return 127;
#endif
}
