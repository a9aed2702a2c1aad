/* sieve's script in C, for the benchmark's side by side: the list 2..max,
   its first element taken as a prime, its multiples filtered out of the
   rest by a predicate with its own context (the closure), until
   prime * prime > max; the same line printed. Linked dynamically, as sieve
   is. */
#include <stdio.h>
#include <stdlib.h>

struct list {
    long *items;
    size_t length;
};

typedef int drop_fn(const void *context, long value);

static int multiple_of(const void *context, long value) {
    return value % *(const long *)context == 0;
}

/* The elements of `list` from `from` on that `drop` keeps, in a new list. */
static struct list reject(struct list list, size_t from, drop_fn *drop, const void *context) {
    struct list kept = {malloc(sizeof(long) * (list.length - from + 1)), 0};
    if (!kept.items) exit(1);
    for (size_t k = from; k < list.length; k++) {
        if (!drop(context, list.items[k])) kept.items[kept.length++] = list.items[k];
    }
    return kept;
}

static struct list sieve(long max) {
    struct list target = {malloc(sizeof(long) * (size_t)(max > 1 ? max : 1)), 0};
    struct list ret = {malloc(sizeof(long) * (size_t)(max > 1 ? max : 1)), 0};
    if (!target.items || !ret.items) exit(1);
    for (long i = 2; i <= max; i++) target.items[target.length++] = i;
    while (target.length > 0) {
        long prime = target.items[0];
        ret.items[ret.length++] = prime;
        if (prime * prime > max) {
            for (size_t k = 1; k < target.length; k++) ret.items[ret.length++] = target.items[k];
            break;
        }
        struct list next = reject(target, 1, multiple_of, &prime);
        free(target.items);
        target = next;
    }
    free(target.items);
    return ret;
}

static void print_list(const long *items, size_t count) {
    fputc('[', stdout);
    for (size_t k = 0; k < count; k++) printf(k ? ", %ld" : "%ld", items[k]);
    fputc(']', stdout);
}

int main(void) {
    struct list primes = sieve(10000);
    print_list(primes.items, 10);
    fputs("...", stdout);
    print_list(primes.items + primes.length - 10, 10);
    fputc('\n', stdout);
    free(primes.items);
    return fflush(stdout) != 0;
}
