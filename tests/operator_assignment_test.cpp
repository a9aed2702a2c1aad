// `x += n` and `x -= n` of a local variable as Ruby code sees them, on
// whichever interpreter the suite is built with: a receiver other than a
// fixnum or a Float calls its `+` or `-`, which must leave the other locals
// as they were, whatever it does (allocate, collect, switch fibers).
#include <ostream>
#include <vector>

#include "support/ruby_snippet.hpp"
#include "support/snippet_table.hpp"

namespace sieve::test {
namespace {

const char* const clobbered =
    "mruby 3.1's and 3.3's compilers write `x += n` as OP_ADDI of x itself, whose call of `+` "
    "writes its argument and frame over the locals after x";
const char* const called_from_c = "mruby 4.0 calls `+` of `x += n` from C, which a fiber cannot leave";
const char* const range_step =
    "mruby 3.3's Range#each steps with `i += 1`, whose call of `+` for a bignum overwrites the end it runs to";
const char* const no_bigint = "mruby 3.1 has no bigint";

const snippet_case cases[] = {
    {"a_bignum_local_keeps_the_next_one",
     "def f(x, d) x += 1; d end; def g(x, d) x -= 1; d end; [f(10**20, 127), g(-10**20, 5)]",
     "[127, 5]",
     {{applies::mruby_3_1, "raised RangeError", no_bigint},
      {applies::system_mruby_3_3, "[1, 1]", clobbered}}},
    {"an_objects_plus_and_minus_keep_the_locals_after_them",
     "class Box; attr_reader :v; def initialize(v) @v = v end; def +(n) Box.new(@v + n) end; "
     "def -(n) Box.new(@v - n) end; end; "
     "def add(x, d, e) x += 1; [d, e, x.v] end; def sub(x, d, e) x -= 3; [d, e, x.v] end; "
     "[add(Box.new(1), 5, 6), sub(Box.new(1), 5, 6)]",
     "[[5, 6, 2], [5, 6, -2]]",
     {{applies::mruby_3_1, "[[1, nil, 2], [3, nil, -2]]", clobbered},
      {applies::system_mruby_3_3, "[[1, nil, 2], [3, nil, -2]]", clobbered}}},
    // The collector clears the stack above the running frame: `+`'s frame
    // laid over the locals at x ends below r.
    {"a_collection_during_plus_keeps_the_loop_counter",
     "class Grow; def +(n) GC.start; self end; end; "
     "def k(x) i = 0; r = []; while i < 3; x += 1; r << i; i += 1; end; r end; k(Grow.new)",
     "[0, 1, 2]",
     {{applies::mruby_3_1, "raised NoMethodError", clobbered},
      {applies::system_mruby_3_3, "raised NoMethodError", clobbered}}},
    {"a_fiber_switch_during_plus",
     "class Pause; def +(n) Fiber.yield(n); :sum end; end; "
     "f = Fiber.new { x = Pause.new; d = 7; x += 2; [x, d] }; [f.resume, f.resume]",
     "[2, [:sum, 7]]",
     {{applies::mruby_3_1, "[2, [:sum, 2]]", clobbered},
      {applies::system_mruby_3_3, "[2, [:sum, 2]]", clobbered},
      {applies::system_mruby_4, "raised FiberError", called_from_c}}},
    {"a_range_of_bignums_runs_to_its_end",
     "[(2**64..2**64+2).to_a, (2**64...2**64+2).to_a.size]",
     "[[18446744073709551616, 18446744073709551617, 18446744073709551618], 2]",
     {{applies::mruby_3_1, "raised RangeError", no_bigint},
      {applies::system_mruby_3_3, "raised ArgumentError", range_step}}},
    // The VM's own sums, and those the compiler folds into a constant.
    {"fixnums_floats_and_constants",
     "a = 3; a += 1; b = 2.5; b -= 1; c = 2**63 - 1; c += 1; d = -2**63; d -= 1; [a, b, c, d]",
     "[4, 1.5, 9223372036854775808, -9223372036854775809]",
     {{applies::mruby_3_1, "raised RangeError", no_bigint}}},
};

SIEVE_SNIPPET_TABLE(OperatorAssignment, cases);

}  // namespace
}  // namespace sieve::test
