// The order in which instance_variables, class_variables, global_variables
// and constants list names, as names are added one at a time. mruby 3.3
// lists a table's names in the order of its slots, which is not CRuby's
// order of definition but changes only when the table grows, and it grows
// only when full: at a count just past a power of two. Between, each name
// added leaves the others in their order, as in CRuby; a table of the
// project's build must grow where 3.3's does.
#include "support/snippet_table.hpp"

namespace sieve::test {
namespace {

// Adds 40 names (the block adds the i-th, named "added..."), and gives the
// counts of names listed at which the names added before it changed their
// order, other than those just past a power of two.
const char* const prelude =
    "def reordered(list)\n"
    "  before = []; at = []\n"
    "  40.times do |i|\n"
    "    yield i\n"
    "    listed = list.call\n"
    "    now = listed.select { |name| name.to_s.include?(\"dded\") }\n"
    "    at << listed.size unless (now & before) == before\n"
    "    before = now\n"
    "  end\n"
    "  at.reject { |n| (n - 1) & (n - 2) == 0 }\n"
    "end";

const snippet_case cases[] = {
    {"instance_variables",
     "o = Object.new; reordered(-> { o.instance_variables }) { |i| o.instance_variable_set(:\"@added#{i}\", i) }",
     "[]"},
    {"class_variables",
     "c = Class.new; reordered(-> { c.class_variables }) { |i| c.class_variable_set(:\"@@added#{i}\", i) }",
     "[]"},
    {"global_variables",
     "reordered(-> { global_variables }) { |i| eval(\"$added#{i} = #{i}\") }",
     "[]"},
    {"constants",
     "m = Module.new; reordered(-> { m.constants }) { |i| m.const_set(:\"Added#{i}\", i) }",
     "[4, 12]",
     {{applies::mruby, "[]", "CRuby 3.1's constants move as its own table grows, mruby's only as 3.3's does"}}},
};

SIEVE_SNIPPET_TABLE_AFTER(VariableTables, prelude, cases);

}  // namespace
}  // namespace sieve::test
