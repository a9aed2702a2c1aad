// Integer#% and Integer#divmod as Ruby code sees them, on whichever
// interpreter the suite is built with: a zero dividend, a bigint divisor,
// a Float divisor, in plain code and where the VM takes the remainder
// itself (the project's Integer#% fast path, in a block's loop).
#include "support/snippet_table.hpp"

namespace sieve::test {
namespace {

// The text goes with each row whose dividend is 0, because there the divisor is not even looked
// at: 0 % nil gives 0 where a TypeError is due, and 0 % 2.5 gives the Integer 0 where 0.0 is.
const char* const zero_dividend = "mruby 3.3's and 4.0's Integer#% return a dividend of 0 whatever the divisor";
// The bits of a small positive Integer make a tiny subnormal Float, so 3.divmod(2.5) has quotient
// 0 and a remainder near 2e-323; those of -7 have every exponent bit set, a NaN, hence [NaN, NaN].
const char* const float_divmod = "mruby 3.3's Integer#divmod reads the Integer's bits as a Float";
// A Float cannot hold 2**70 - 5 exactly, so -5 % 2**70 comes out as 1.18059162071741e+21 instead
// of 1180591620717411303419.
const char* const bigint_divisor = "mruby 3.3 divides by a bigint as by a Float";
// The power 2**70 raises before any division is reached.
const char* const no_bigint = "mruby 3.1 has no bigint";

// A row without a braced list expects its third field on every interpreter. Remainders take the
// divisor's sign: -7 % 3 floors the quotient to -3 and leaves 2, while 7 % -3 leaves -2.
const snippet_case cases[] = {
    {"zero_by_zero_raises", "0 % 0", "raised ZeroDivisionError",
     {{applies::system_mruby_3_3_or_later, "0", zero_dividend}}},
    {"zero_modulo_by_zero_raises", "0.modulo(0)", "raised ZeroDivisionError",
     {{applies::system_mruby_3_3_or_later, "0", zero_dividend}}},
    {"zero_by_zero_in_a_loop_raises", "[0].map { |x| x % 0 }", "raised ZeroDivisionError",
     {{applies::system_mruby_3_3_or_later, "[0]", zero_dividend}}},
    {"zero_by_a_float_is_a_float", "[0 % 2.5, 0 % -2.5]", "[0.0, 0.0]",
     {{applies::system_mruby_3_3_or_later, "[0, 0]", zero_dividend}}},
    {"zero_by_a_float_zero_raises", "0 % 0.0", "raised ZeroDivisionError",
     {{applies::system_mruby_3_3_or_later, "0", zero_dividend}}},
    {"zero_by_nil_raises", "0 % nil", "raised TypeError",
     {{applies::system_mruby_3_3_or_later, "0", zero_dividend}}},
    {"remainders_in_a_loop", "[0, 7, -7].map { |x| [x % 3, x % -3] }", "[[0, 0], [1, -2], [2, -1]]"},
    {"divmod_zero_by_zero_raises", "0.divmod(0)", "raised ZeroDivisionError"},
    {"divmod_zero_by_a_float_zero_raises", "0.divmod(0.0)", "raised ZeroDivisionError"},
    {"divmod_zero_by_a_float", "[0.divmod(2.5), 0.divmod(-2.5)]", "[[0, 0.0], [0, 0.0]]"},
    {"divmod_by_a_float", "3.divmod(2.5)", "[1, 0.5]",
     {{applies::system_mruby_3_3, "[0, 1.97626258336499e-323]", float_divmod}}},
    {"negative_divmod_by_a_float", "-7.divmod(2.5)", "[-3, 0.5]",
     {{applies::system_mruby_3_3, "[NaN, NaN]", float_divmod}}},
    {"zero_by_a_bigint", "[0 % 2**70, 0.divmod(2**70)]", "[0, [0, 0]]",
     {{applies::mruby_3_1, "raised RangeError", no_bigint},
      {applies::system_mruby_3_3, "[0, [0, 0.0]]", bigint_divisor}}},
    {"by_a_bigint", "[5 % 2**70, -5 % 2**70, 5.divmod(2**70)]", "[5, 1180591620717411303419, [0, 5]]",
     {{applies::mruby_3_1, "raised RangeError", no_bigint},
      {applies::system_mruby_3_3, "[5.0, 1.18059162071741e+21, [0, 3.95252516672997e-323]]", bigint_divisor}}},
};

// No condition for skipping is passed here, unlike the loop iterators' table, so differences
// between interpreters have to stand in the rows.
SIEVE_SNIPPET_TABLE(IntegerDivision, cases);

}  // namespace
}  // namespace sieve::test
