/* What support/output_fault.c and the tests that run it share. */
#ifndef SIEVE_TEST_OUTPUT_FAULT_H
#define SIEVE_TEST_OUTPUT_FAULT_H

/* Its exit status when the fault cannot be made here (no seccomp, or an
 * emulator that refuses it); it has said why on stderr. */
#define SIEVE_OUTPUT_FAULT_UNAVAILABLE 77

/* close-mute-stderr's exit status when the program kept writing to stderr
 * past the writes it answers; it has said so on stderr. */
#define SIEVE_OUTPUT_FAULT_UNBOUNDED 78

#endif
