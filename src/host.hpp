// The host sequence: run a script in a state, report what went wrong.
#pragma once

#include <mruby.h>

namespace sieve {

// Takes ownership of `mrb` (which may be null when it could not be created),
// runs `script` in it once, closes it, and checks that standard output took
// everything written to it. Every failure is reported on standard error, one
// line each, prefixed by the program name. Returns EXIT_SUCCESS only when the
// script ran without a pending exception and its output reached stdout;
// EXIT_FAILURE otherwise.
int run(mrb_state* mrb, const char* script) noexcept;

}  // namespace sieve
