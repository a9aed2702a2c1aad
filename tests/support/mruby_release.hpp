// What the tests know of the interpreter they link, decided here alone: the
// project's tuned build of its release (mruby/X.Y/, with the series'
// patches), or a system library of whichever release is installed, with
// that release's own faults. Each fact says which release it is about and
// why.
#pragma once

#include <mruby/version.h>

namespace sieve::test::mruby_release {

constexpr bool tuned = SIEVE_LINKS_TUNED_MRUBY != 0;
constexpr bool system = !tuned;

constexpr bool is(int major, int minor) {
    return MRUBY_RELEASE_MAJOR == major && MRUBY_RELEASE_MINOR == minor;
}
constexpr bool at_least(int major, int minor) {
    return MRUBY_RELEASE_MAJOR > major || (MRUBY_RELEASE_MAJOR == major && MRUBY_RELEASE_MINOR >= minor);
}

// mruby 3.1 is only ever a system library.
constexpr bool mruby_3_1 = is(3, 1);
// mruby 3 keeps no method visibility: private and protected change nothing
// (4.0 has it).
constexpr bool mruby_3 = MRUBY_RELEASE_MAJOR == 3;
constexpr bool system_3_3 = system && is(3, 3);
constexpr bool system_3_3_or_later = system && at_least(3, 3);
constexpr bool system_4 = system && MRUBY_RELEASE_MAJOR == 4;

// mruby 3.1 and 3.2's gem initialisation calls exit() when a gem's Ruby
// code raises, from inside mrb_open; 3.3 and 4.0 return.
constexpr bool open_may_exit = MRUBY_RELEASE_MAJOR == 3 && MRUBY_RELEASE_MINOR < 3;

// The tuned build's patches make it fail cleanly wherever memory runs out;
// a system 3.1 crashes or hangs at some of these points, 3.3.0 crashes at
// some when memory stays exhausted, and both print to the host's streams
// while creating a state fails.
constexpr bool memory_safe = tuned;

// The tuned build checks the C stack where C calls Ruby, and raises
// SystemStackError before it runs out; a system library (3.1 to 4.0) limits
// only the depth of its call frames, which recursion through C functions
// does not reach on a small stack before that overflows.
constexpr bool c_stack_checked = tuned;

// The tuned build's collector counts array bytes too; a system library's
// starts on objects alone.
constexpr bool collector_counts_array_bytes = tuned;

// The tuned build's bigint frees whatever an operation had allocated when
// memory runs out part-way; 3.3.0's loses it (mruby 3.1 has no bigint, and
// other releases are not known here).
constexpr bool bigint_frees_on_failure = tuned;

// 3.3.0's Range#to_a raises ArgumentError "array size too big" for an empty
// range whose length comes out negative, (2..0) and below (fixed in 3.4.0;
// the tuned build patches it).
constexpr bool empty_range_fault = system_3_3 && MRUBY_RELEASE_TEENY == 0;

// mruby's default array length limit (2**17): the tuned build lifts it, as
// CRuby has none; a system 3.3's Range#to_a enforces it, 3.1's (in Ruby,
// element by element) does not, and other releases are not known here.
constexpr bool array_length_limited = system_3_3;
constexpr bool array_length_limit_known = tuned || MRUBY_RELEASE_MAJOR == 3;

// A system 3.1's print flushes stdout after each argument, and 4.0's writes
// each argument with a write(2) of its own: either way the line leaves in
// pieces.
constexpr bool line_leaves_in_pieces = system && (mruby_3_1 || MRUBY_RELEASE_MAJOR == 4);

// mruby 4's print is its IO gem's, which writes the descriptor itself and
// raises a failure as an exception.
constexpr bool print_raises_write_errors = MRUBY_RELEASE_MAJOR >= 4;

// tests/fixtures/stock_rows.inc is the bytecode of 3.3.0's own compiler;
// another release numbers its instructions (or its format) its own way.
constexpr bool loads_3_3_bytecode = is(3, 3);

}  // namespace sieve::test::mruby_release
