// What the host says on standard error when a run goes wrong.
#pragma once

#include <cstdio>
#include <string_view>

#include <mruby.h>

namespace sieve {

inline constexpr std::string_view program_name = "sieve";

// Writes "sieve: <text>" to standard error as one line, with ": <reason>"
// after the text when a reason is given.
void report(std::string_view text, std::string_view reason = {}) noexcept;

// Reports the exception pending in `mrb`. With `compiler_spoke` the parser
// or code generator has already printed why the text was rejected, so only
// the exception's class is added.
void report_exception(mrb_state* mrb, bool compiler_spoke) noexcept;

// Flushes `out` and tells whether everything written to it got through; when
// it did not, reports "write error" with the reason. `earlier_errno` is errno
// as it stood right after the last writer was done with the stream: a writer
// that flushes as it goes (the interpreter's print does) meets the failure
// itself, and the stream keeps only its error indicator, not the reason.
bool output_reached(std::FILE* out, int earlier_errno) noexcept;

}  // namespace sieve
