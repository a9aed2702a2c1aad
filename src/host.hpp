// The host sequence: run a script in a state, report what went wrong.
#pragma once

#include "state.hpp"

namespace sieve {

// Runs `script` once in `state` (null when it could not be created), closes
// the state, and checks that standard output took everything written to it.
// Every failure is reported on standard error, one line, prefixed by the
// program name; a failure after the interpreter was refused memory is
// reported as memory running out. Returns EXIT_SUCCESS only when the script
// ran without a pending exception and its output reached stdout;
// EXIT_FAILURE otherwise.
int run(state_ptr state, const char* script) noexcept;

}  // namespace sieve
