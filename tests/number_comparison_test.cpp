// <, <=, >, >=, <=> and == between Integers and Floats as Ruby code sees
// them, on whichever interpreter the suite is built with: a fixnum with a
// bignum in either order, a bignum with a Float exactly (many bignums
// round to one Float), a NaN in no order, and in the VM's own comparison
// and through the methods (send).
#include <ostream>
#include <vector>

#include "support/ruby_snippet.hpp"
#include "support/snippet_table.hpp"

namespace sieve::test {
namespace {

// Given as the reason wherever a fixnum or a Float stands on the left of a bignum. With the bignum
// on the left mruby 3.3 answers as expected, so a_bignum_with_a_fixnum has no entry for it.
const char* const fixnum_bignum = "mruby 3.3's comparisons of a fixnum or a Float take no bignum";
// A Float holds 53 significant bits, so near 2**62 neighbouring Floats lie 1024 apart: 2**62 and
// 2**62 + 1 become the same one, `<=>` gives 0 and `>` false. The exact answers are -1 and true.
const char* const as_floats = "mruby 3.1's, 3.3's and 4.0's Integer#<=> and Integer#> compare two Integers as Floats";
// 2**64 + 1 and 2**64 - 1 both round to 2.0**64, so `<=>` gives 0 where 1 is exact, and 2**64 - 1
// < f turns false. `==` is false in either order, even for 2**64 and 2.0**64, which are equal.
const char* const bignum_rounded = "mruby 4.0 compares a bignum with a Float as two Floats, and Float#== with a bignum is false";
// An unordered pair has to give nil from `<=>` and false from the other comparisons; an answer of
// 0 makes both `<=` and `>=` hold.
const char* const nan_equal = "mruby 3.1's, 3.3's and 4.0's <=> answers 0 for a NaN, and <= and >= true";
// `<` and `==` still come out false there, so three of that row's six answers differ from the
// expected ones.
const char* const nan_bignum = "mruby 4.0's <=> answers 0 for a NaN and a bignum, and NaN <= a bignum true";
// The array comes back in the order given, [1.5, NaN], where the expected result is an
// ArgumentError.
const char* const nan_sorted = "mruby 3.1's, 3.3's and 4.0's sort takes a NaN as equal to anything";
// The power itself raises, before anything is compared, so a single 2**64 turns the whole row into
// a RangeError, even beside a comparison such as 9 <=> "a" that needs no bignum. The row that
// stays near 2**62 gets past this and has a 3.1 result of its own.
const char* const no_bigint = "mruby 3.1 has no bigint";

// Most rows gather several comparisons into one array, so one that raises replaces the entire
// result, while a wrong answer shows at its own position. A difference therefore spells out the
// full text for its release, including the elements that agree. In Ruby -2**64 is -(2**64), a
// negative bignum, and 0.0 / 0 and 1.0 / 0 make the NaN and the infinity.
const snippet_case cases[] = {
    {"a_fixnum_with_a_bignum",
     "[9 < 2**64, 9 <= 2**64, 9 > 2**64, 9 >= 2**64, 9 <=> 2**64, 9 == 2**64, -9 > -2**64, -9 <=> -2**64]",
     "[true, true, false, false, -1, false, true, 1]",
     {{applies::mruby_3_1, "raised RangeError", no_bigint},
      {applies::system_mruby_3_3, "raised ArgumentError", fixnum_bignum}}},
    {"a_bignum_with_a_fixnum",
     "[2**64 < 9, 2**64 <= 9, 2**64 > 9, 2**64 >= 9, 2**64 <=> 9, 2**64 == 9, -2**64 < -9, -2**64 <=> -9]",
     "[false, false, true, true, 1, false, true, -1]",
     {{applies::mruby_3_1, "raised RangeError", no_bigint}}},
    {"through_the_methods",
     "[9.send(:<, 2**64), 9.send(:>=, 2**64), (2**64).send(:<=, 9), (2**64).send(:==, 2**64), 9.send(:<=>, -2**70)]",
     "[true, false, false, true, 1]",
     {{applies::mruby_3_1, "raised RangeError", no_bigint},
      {applies::system_mruby_3_3, "raised ArgumentError", fixnum_bignum}}},
    {"sorted_mixed_with_bignums",
     "[[2**64, 9, -2**70, 2**62].sort, [9, 2**64].max, [2**64, 9].min, 9.clamp(2**64, 2**65), (2**64).between?(9, 2**65)]",
     "[[-1180591620717411303424, 9, 4611686018427387904, 18446744073709551616], 18446744073709551616, 9, "
     "18446744073709551616, true]",
     {{applies::mruby_3_1, "raised RangeError", no_bigint},
      {applies::system_mruby_3_3, "raised ArgumentError", fixnum_bignum}}},
    {"integers_past_a_floats_precision",
     "[2**62 <=> 2**62 + 1, (2**62 + 1).send(:>, 2**62), [2**62 + 1, 2**62].sort]",
     "[-1, true, [4611686018427387904, 4611686018427387905]]",
     {{applies::mruby_3_1, "[0, false, [4611686018427387905, 4611686018427387904]]", as_floats},
      {applies::system_mruby_3_3, "[0, false, [4611686018427387905, 4611686018427387904]]", as_floats},
      {applies::system_mruby_4, "[0, false, [4611686018427387904, 4611686018427387905]]", as_floats}}},
    {"a_bignum_with_an_equal_float",
     "f = 2.0**64; [2**64 == f, f == 2**64, 2**64 <=> f, f <=> 2**64, -2**64 <=> -f, 2**64 <= f, f >= 2**64]",
     "[true, true, 0, 0, 0, true, true]",
     {{applies::mruby_3_1, "raised RangeError", no_bigint},
      {applies::system_mruby_3_3, "raised ArgumentError", fixnum_bignum},
      {applies::system_mruby_4, "[false, false, 0, 0, 0, true, true]", bignum_rounded}}},
    {"a_bignum_next_to_a_float",
     "f = 2.0**64; [2**64 + 1 <=> f, f <=> 2**64 + 1, 2**64 - 1 < f, f > 2**64 - 1, 2**64 + 1 == f, f == 2**64 - 1]",
     "[1, -1, true, true, false, false]",
     {{applies::mruby_3_1, "raised RangeError", no_bigint},
      {applies::system_mruby_3_3, "raised ArgumentError", fixnum_bignum},
      {applies::system_mruby_4, "[0, 0, false, false, false, false]", bignum_rounded}}},
    {"a_float_with_a_bignum",
     "[1.5 < 2**64, 1.5 <=> 2**64, -1.5 > -2**64, 2**64 <=> 0.5, 1.0 / 0 > 2**64, -1.0 / 0 <=> 2**64, 2**64 <= 1.0 / 0]",
     "[true, -1, true, 1, true, -1, true]",
     {{applies::mruby_3_1, "raised RangeError", no_bigint},
      {applies::system_mruby_3_3, "raised ArgumentError", fixnum_bignum}}},
    {"a_nan_is_in_no_order",
     "n = 0.0 / 0; [n <=> 9, 9 <=> n, n <=> n, 1.5 <=> n, 9.send(:<=, n), n.send(:>=, 9), n.send(:<=, n), 1.5.send(:>=, n)]",
     "[nil, nil, nil, nil, false, false, false, false]",
     {{applies::mruby_3_1, "[0, 0, 0, 0, true, true, true, true]", nan_equal},
      {applies::system_mruby_3_3_or_later, "[0, 0, 0, 0, true, true, true, true]", nan_equal}}},
    {"a_nan_and_a_bignum",
     "n = 0.0 / 0; [2**64 <=> n, n <=> 2**64, (2**64).send(:<, n), n.send(:<=, 2**64), 2**64 == n, n == 2**64]",
     "[nil, nil, false, false, false, false]",
     {{applies::mruby_3_1, "raised RangeError", no_bigint},
      {applies::system_mruby_3_3, "raised ArgumentError", fixnum_bignum},
      {applies::system_mruby_4, "[0, 0, false, true, false, false]", nan_bignum}}},
    {"sorting_a_nan_raises", "[1.5, 0.0 / 0].sort", "raised ArgumentError",
     {{applies::mruby_3_1, "[1.5, NaN]", nan_sorted},
      {applies::system_mruby_3_3_or_later, "[1.5, NaN]", nan_sorted}}},
    {"no_number_is_still_nil", "[9 <=> \"a\", 2**64 <=> nil, 1.5 <=> :a]", "[nil, nil, nil]",
     {{applies::mruby_3_1, "raised RangeError", no_bigint}}},
    {"no_number_still_raises", "2**64 < \"a\"", "raised ArgumentError",
     {{applies::mruby_3_1, "raised RangeError", no_bigint}}},
};

SIEVE_SNIPPET_TABLE(NumberComparison, cases);
// The same rows run again under fibers_made, so a row added or changed above has to hold in both
// suites, with the same differences per release.
SIEVE_SNIPPET_TABLE_AFTER(NumberComparisonAfterFibers, fibers_made, cases);

}  // namespace
}  // namespace sieve::test
