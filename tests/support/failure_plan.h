/* Which allocation requests fail: one decision shared by the allocators the
 * tests hand to the interpreter and the malloc preloaded into the program. */
#ifndef SIEVE_TEST_FAILURE_PLAN_H
#define SIEVE_TEST_FAILURE_PLAN_H

struct sieve_failure_plan {
    long fail_from; /* the first request to fail, counting from 1; 0: none */
    int exhausted;  /* every request from fail_from on fails, not that one alone */
    long requests;  /* requests counted so far */
};

/* Counts a request and tells whether it is to fail. */
static inline int sieve_request_fails(struct sieve_failure_plan *plan) {
    ++plan->requests;
    if (plan->fail_from <= 0) return 0;
    return plan->exhausted ? plan->requests >= plan->fail_from
                           : plan->requests == plan->fail_from;
}

#endif
