// The host sequence: run a script in a state, report what went wrong.
#pragma once

#include "state.hpp"

namespace sieve {

// Runs `script` once in `state` (null when it could not be created), closes
// the state, and checks that standard output took everything written to it.
// Every failure is reported on standard error, one line, prefixed by the
// program name; a failure that out_of_memory puts down to memory is
// reported as memory running out. Returns EXIT_SUCCESS only when the script
// ran without a pending exception and its output reached stdout;
// EXIT_FAILURE otherwise.
int run(state_ptr state, const char* script) noexcept;

// What a program does with the status of a run before it exits: after a
// run that succeeded, closes standard output, and reports a failure to
// close it (one line, as above) and returns EXIT_FAILURE; otherwise returns
// `status`, the run having reported its failure already. Apart from run, so
// that a caller can run a script and keep its standard output (the tests
// that capture it in their own process).
int close_output(int status) noexcept;

}  // namespace sieve
