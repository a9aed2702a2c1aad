// Every line the host writes to standard error, and the writing of it.
#pragma once

#include <cstdio>
#include <string_view>

#include <mruby.h>

namespace sieve {

inline constexpr std::string_view program_name = "sieve";

// The texts after "sieve: ".
namespace diagnostic {
inline constexpr std::string_view state_without_memory =
    "cannot create interpreter state: not enough memory";
inline constexpr std::string_view state_initialisation_failed =
    "cannot create interpreter state: its initialisation failed";
inline constexpr std::string_view parser_without_memory =
    "cannot parse the script: not enough memory";
inline constexpr std::string_view script_without_memory = "cannot run the script: not enough memory";
inline constexpr std::string_view exception_undescribed =
    "script failed; its exception could not be described";
inline constexpr std::string_view write_error = "write error";
}  // namespace diagnostic

// A line of up to this many bytes, newline included, is written whole; a
// longer one is cut at a character boundary and ends in "..." within it.
// POSIX's smallest PIPE_BUF: one write of it is atomic on any pipe, so
// concurrent runs sharing one stderr never tear it.
inline constexpr std::size_t longest_diagnostic = 512;

// Writes "sieve: <text>", with ": <reason>" after the text when a reason is
// given, as one line in one write. Composed without allocating, so that it
// works when memory has run out; control characters are escaped ("\n"), so
// that a message cannot break the line. When standard error has not taken
// the line within half a second (a write that takes nothing, a reader that
// does not read), the program ends at once with EXIT_FAILURE.
void report(std::string_view text, std::string_view reason = {}) noexcept;

// Reports (and clears) the exception pending in `mrb` as "<message>
// (<Class>)", or its class alone when the message is empty or only repeats
// the class. With `rejected_by_compiler` the parser or code generator has
// already printed why it rejected the text, so only the class is added.
void report_exception(mrb_state* mrb, bool rejected_by_compiler) noexcept;

// Flushes `out` and tells whether everything written to it got through;
// when it did not, reports "write error" with the reason. A writer that
// flushes as it goes (mruby's print does) meets the failure itself, and the
// stream keeps only its error indicator, so the reason is `errno_after_run`:
// errno as the run left it, taken before anything else could change it.
//
// How stdio writes its buffer is the C library's own: glibc's and musl's
// retry a write(2) that takes nothing and reports no error, forever, and
// standard C gives the host no way to stop them. The tuned interpreter's
// print writes its text itself and takes that as a full device.
bool flush_or_report(std::FILE* out, int errno_after_run) noexcept;

// Closes `out` and tells whether that went well; when it did not, reports
// "write error" with the reason. Some file systems (NFS, FUSE, quotas)
// report a lost write only when the descriptor is closed.
bool close_or_report(std::FILE* out) noexcept;

}  // namespace sieve
