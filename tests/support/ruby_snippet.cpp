/*
 * Runs a Ruby snippet in an mruby state of its own and compares the text of its result with what
 * the linked release must give. expect_result picks the expected text through expected and holds,
 * then has evaluate produce the actual one. Values and exceptions both become plain strings, so
 * one comparison covers either outcome.
 */
#include "support/ruby_snippet.hpp"

#include <gtest/gtest.h>

#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/string.h>
#include "state.hpp"
#include "support/mruby_release.hpp"

namespace sieve::test {
namespace {

bool holds(applies when) {
    switch (when) {
    case applies::mruby:
        return true;
    case applies::mruby_3_1:
        return mruby_release::mruby_3_1;
    case applies::mruby_3:
        return mruby_release::mruby_3;
    case applies::system_mruby_3_3:
        return mruby_release::system_3_3;
    case applies::system_mruby_3_3_or_later:
        return mruby_release::system_3_3_or_later;
    case applies::system_mruby_4:
        return mruby_release::system_4;
    case applies::enumerable_reject:
    case applies::enumerable_select:
    case applies::ruby_array_each:
        return mruby_release::system;
    case applies::system_array_iteration:
        return mruby_release::system;
    }
    return false;
}

}  // namespace

std::pair<std::string, std::string> expected(const char* cruby, const std::vector<difference>& differences) {
    for (const difference& d : differences) {
        // The first entry that holds wins, so a narrow condition must come before a broader one:
        // nothing listed after applies::mruby is ever reached.
        if (holds(d.when)) return {d.result, d.why};
    }
    return {cruby, "as CRuby"};
}

std::string described(mrb_state* mrb, mrb_value value) {
    if (mrb->exc != nullptr) {
        const std::string name = mrb_obj_classname(mrb, mrb_obj_value(mrb->exc));
        mrb->exc = nullptr;
        return "raised " + name;
    }
    const mrb_value text = mrb_inspect(mrb, value);
    return std::string(RSTRING_PTR(text), static_cast<std::size_t>(RSTRING_LEN(text)));
}

std::string evaluate(const char* ruby, const char* prelude) {
    const state_ptr state{mrb_open()};
    if (!state) return "no state";
    mrb_state* mrb = state.get();
    // The newline before end keeps a trailing # comment in the snippet from swallowing it. The
    // begin block yields its last statement's value, so "a = 1; a + 1" gives "2". An exception
    // raised by inspect itself is also reported as raised.
    const std::string text = std::string(prelude) + "\n(begin\n" + ruby + "\nend).inspect";
    const mrb_value value = mrb_load_string(mrb, text.c_str());
    if (mrb->exc != nullptr) {
        const char* name = mrb_obj_classname(mrb, mrb_obj_value(mrb->exc));
        mrb->exc = nullptr;
        return std::string("raised ") + name;
    }
    if (!mrb_string_p(value)) return "inspect gave no String";
    return std::string(RSTRING_PTR(value), static_cast<std::size_t>(RSTRING_LEN(value)));
}

void expect_result(const snippet_case& c, const char* prelude) {
    const auto [result, why] = expected(c.cruby, c.differences);
    EXPECT_EQ(evaluate(c.ruby, prelude), result) << c.ruby << "\n(" << why << ")";
}

}  // namespace sieve::test
