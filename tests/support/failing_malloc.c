/* Preloaded into the real program (LD_PRELOAD, glibc): fails its heap
 * requests on demand, so that the program meets memory exhaustion through
 * the real allocator, wherever the request comes from.
 *
 *   SIEVE_FAIL_REQUEST=N    request N (counting from 1) fails
 *   SIEVE_FAIL_EXHAUSTED=1  every request from N on fails too
 *   SIEVE_COUNT_FILE=PATH   at exit, the number of requests is written there
 *
 * A request is a malloc, a calloc, or a realloc to a non-zero size (the
 * aligned allocators are left alone: neither mruby nor stdio uses them).
 * glibc's own entry points do the work, so no symbol lookup (which
 * allocates) is needed.
 *
 * The program's anonymous mappings are refused, always: the tuned mruby's
 * default allocation maps a region of its own for a state's heap, and
 * without it takes every block from malloc, as where the region cannot be
 * had, so that the sweep reaches each of them. (The C library's malloc
 * maps its large blocks through its own entry point, not this one.) */
#define _GNU_SOURCE
/* mmap and mmap64 are both defined below, which a build for large files (and
 * 64-bit time) would make one symbol. */
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "failure_plan.h"

extern void *__libc_malloc(size_t size);
extern void *__libc_calloc(size_t count, size_t size);
extern void *__libc_realloc(void *p, size_t size);

/* Requests made before the settings are read (the loader's) are counted
 * and never fail. */
static struct sieve_failure_plan plan;
static const char *count_file;

__attribute__((constructor)) static void read_settings(void) {
    const char *at = getenv("SIEVE_FAIL_REQUEST");
    const char *ex = getenv("SIEVE_FAIL_EXHAUSTED");
    plan.fail_from = at != NULL ? strtol(at, NULL, 10) : 0;
    plan.exhausted = ex != NULL && strcmp(ex, "1") == 0;
    count_file = getenv("SIEVE_COUNT_FILE");
}

__attribute__((destructor)) static void write_count(void) {
    if (count_file == NULL) return;
    char text[32];
    const int len = snprintf(text, sizeof text, "%ld\n", plan.requests);
    const int fd = open(count_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (write(fd, text, (size_t)len) != len) { /* the reader sees a short file */ }
    close(fd);
}

/* Counts a request; one that fails leaves errno as the C library's would. */
static int refuse(void) {
    if (!sieve_request_fails(&plan)) return 0;
    errno = ENOMEM;
    return 1;
}

void *malloc(size_t size) {
    if (refuse()) return NULL;
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size) {
    if (refuse()) return NULL;
    return __libc_calloc(count, size);
}

void *realloc(void *p, size_t size) {
    if (size != 0 && refuse()) return NULL;
    return __libc_realloc(p, size);
}

/* Anonymous mappings fail as when memory runs out; the rest go to the
 * kernel. mmap64 too, which 32-bit code built for large files calls. */
static void *map(void *addr, size_t length, int prot, int flags, int fd, off64_t offset) {
    if (flags & MAP_ANONYMOUS) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
#ifdef SYS_mmap2
    return (void *)syscall(SYS_mmap2, addr, length, prot, flags, fd, (long)(offset / 4096));
#else
    return (void *)syscall(SYS_mmap, addr, length, prot, flags, fd, offset);
#endif
}

void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset) {
    return map(addr, length, prot, flags, fd, offset);
}

void *mmap64(void *addr, size_t length, int prot, int flags, int fd, off64_t offset) {
    return map(addr, length, prot, flags, fd, offset);
}
