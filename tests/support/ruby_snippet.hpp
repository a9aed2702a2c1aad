// Ruby snippets and their results, for the tables of Ruby semantics: every
// row gives CRuby's text; where a system library gives otherwise (an mruby
// release's fault, or a method it lacks), the row names which and the
// difference.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <mruby.h>

namespace sieve::test {

enum class applies {
    mruby,              // any mruby, the project's build too: mruby's own way, which no patch changes
    mruby_3_1,          // mruby 3.1 (only ever a system library)
    mruby_3,            // any mruby 3 release, the project's build too
    system_mruby_3_3,   // mruby 3.3 as a system library, without the project's patches
    system_mruby_3_3_or_later,  // mruby 3.3 or a later release as a system library
    system_mruby_4,     // mruby 4 as a system library
    enumerable_reject,  // a system library, whose Array takes reject from Enumerable
    enumerable_select,  // a system library, whose Array takes select and filter from Enumerable
    ruby_array_each,    // a system library, whose Array#each is in Ruby and calls length and []
    system_array_iteration,  // a system library: Array's each, map, count, any?, ... are mruby's own, in Ruby
};

struct difference {
    applies when;
    const char* result;
    const char* why;
};

// A row of such a table: a named snippet, CRuby's result, and where a
// system library differs.
struct snippet_case {
    const char* name;
    const char* ruby;
    const char* cruby;
    std::vector<difference> differences{};
};

inline void PrintTo(const snippet_case& c, std::ostream* os) {
    *os << c.name;
}

// What this interpreter must give, and why when it is not CRuby's text.
std::pair<std::string, std::string> expected(const char* cruby, const std::vector<difference>& differences);

// What a call from C gave: `value` as inspect gives it, or "raised <Class>"
// for the exception pending in `mrb`, which it clears.
std::string described(mrb_state* mrb, mrb_value value);

// Evaluates `prelude` and then `ruby` in a state of their own, and gives
// the value of `ruby` as inspect gives it, or "raised <Class>".
std::string evaluate(const char* ruby, const char* prelude = "");

// Expects the row's snippet, after `prelude`, to give what this interpreter
// must give, saying why where that is not CRuby's text.
void expect_result(const snippet_case& c, const char* prelude = "");

}  // namespace sieve::test
