// What a call finds after the method cache held the method it found
// before: a redefinition, a removal, an inclusion or a prepend takes effect
// at the next call. The project's build lists the cache slots filled since
// the cache was last cleared whole, up to 32, and clears only those while
// it has listed them all: the snippet rows fill few slots, or
// (many_classes) more than it lists, and MethodCacheSlots fills exactly
// 31, 32 or 33, the last one by the call whose method then changes.
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/compile.h>
#include <mruby/string.h>
#include <mruby/variable.h>

#include "state.hpp"
#include "support/ruby_snippet.hpp"
#include "support/snippet_table.hpp"

namespace sieve::test {
namespace {

const snippet_case cases[] = {
    {"redefined_after_a_call",
     "c = Class.new { def f; 1; end }; o = c.new; a = o.f; "
     "c.class_eval { def f; 2; end }; [a, o.f]",
     "[1, 2]"},
    {"removed_after_a_call",
     "c = Class.new { def f; 1; end }; o = c.new; a = o.f; c.send(:remove_method, :f); "
     "[a, begin; o.f; rescue NoMethodError; :no_method_error; end]",
     "[1, :no_method_error]",
     {{applies::mruby_3_1, "[1, 1]", "mruby 3.1's remove_method leaves the removed method in the method cache"}}},
    {"included_after_a_call",
     "p = Class.new { def f; :p; end }; c = Class.new(p); o = c.new; a = o.f; "
     "m = Module.new { def f; :m; end }; c.send(:include, m); [a, o.f]",
     "[:p, :m]"},
    {"prepended_after_a_call",
     "c = Class.new { def f; :c; end }; o = c.new; a = o.f; "
     "m = Module.new { def f; :m; end }; c.send(:prepend, m); [a, o.f]",
     "[:c, :m]"},
    {"redefined_after_an_inclusion_cleared_the_cache",
     "c = Class.new { def f; 1; end }; o = c.new; a = o.f; c.send(:include, Module.new); "
     "b = o.f; c.class_eval { def f; 2; end }; [a, b, o.f]",
     "[1, 1, 2]"},
    {"many_classes_redefined_after_calls",
     "cs = Array.new(100) { Class.new { def g; 1; end } }; os = cs.map(&:new); "
     "a = os.map(&:g).uniq; cs.each { |c| c.class_eval { def g; 2; end } }; [a, os.map(&:g).uniq]",
     "[[1], [2]]"},
    {"many_classes_then_an_inclusion",
     "cs = Array.new(100) { Class.new { def g; 1; end } }; os = cs.map(&:new); os.each(&:g); "
     "m = Module.new { def g; 3; end }; cs.each { |c| c.send(:prepend, m) }; os.map(&:g).uniq",
     "[3]"},
};

SIEVE_SNIPPET_TABLE(MethodCache, cases);

// The slot boundary itself. The slots are counted in the state's cache
// (mrb_state's cache, every release's layout): a slot filled since the last
// whole clear keeps its method's name until the next one.
struct slot_change {
    const char* name;
    void (*change)(mrb_state* mrb, struct RClass* last, struct RClass* base, struct RClass* module);
    const char* result;  // of the next call of the last method cached, as in CRuby
    std::vector<difference> differences{};
};

void PrintTo(const slot_change& c, std::ostream* os) {
    *os << c.name;
}

mrb_value two(mrb_state*, mrb_value) {
    return mrb_fixnum_value(2);
}

const slot_change slot_changes[] = {
    {"defined_in_its_class",
     [](mrb_state* mrb, RClass* last, RClass*, RClass*) { mrb_define_method(mrb, last, "f", two, MRB_ARGS_NONE()); },
     "2"},
    {"removed_from_the_superclass",
     [](mrb_state* mrb, RClass*, RClass* base, RClass*) { mrb_remove_method(mrb, base, mrb_intern_lit(mrb, "f")); },
     "raised NoMethodError",
     {{applies::mruby_3_1, "1", "mruby 3.1's remove_method leaves the removed method in the method cache"}}},
    {"module_included",
     [](mrb_state* mrb, RClass* last, RClass*, RClass* module) { mrb_include_module(mrb, last, module); },
     "3"},
    {"module_prepended",
     [](mrb_state* mrb, RClass* last, RClass*, RClass* module) { mrb_prepend_module(mrb, last, module); },
     "3"},
};

// The project's build lists 32 slots.
const int slot_counts[] = {31, 32, 33};

using slot_row = std::tuple<slot_change, int>;

#ifndef MRB_NO_METHOD_CACHE
int filled_slots(const mrb_state* mrb) {
    int filled = 0;
    for (const mrb_cache_entry& entry : mrb->cache) filled += entry.mid != 0;
    return filled;
}

std::string call_f(mrb_state* mrb, mrb_value receiver) {
    const mrb_value value = mrb_funcall(mrb, receiver, "f", 0);
    return described(mrb, value);
}
#endif

class MethodCacheSlots : public testing::TestWithParam<slot_row> {};

TEST_P(MethodCacheSlots, NextCallFindsTheChange) {
#ifdef MRB_NO_METHOD_CACHE
    GTEST_SKIP() << "this mruby is built without a method cache";
#else
    const auto& [c, slots] = GetParam();
    const state_ptr state{mrb_open()};
    ASSERT_NE(state, nullptr);
    mrb_state* mrb = state.get();
    // Each object's class of its own, so that each call of f takes a slot
    // of its own unless two classes' slots meet.
    mrb_load_string(mrb,
                    "$base = Class.new { def f; 1; end }; $objects = Array.new(200) { Class.new($base).new }; "
                    "$module = Module.new { def f; 3; end }; $fresh = [Class.new, Module.new]");
    ASSERT_EQ(mrb->exc, nullptr) << "the set-up raised";
    const auto global = [mrb](const char* name) { return mrb_gv_get(mrb, mrb_intern_cstr(mrb, name)); };
    const mrb_value objects = global("$objects");
    const mrb_value fresh = global("$fresh");
    // An inclusion clears the whole cache, and makes no call of its own.
    mrb_include_module(mrb, mrb_class_ptr(mrb_ary_entry(fresh, 0)), mrb_class_ptr(mrb_ary_entry(fresh, 1)));
    ASSERT_LT(filled_slots(mrb), slots) << "slots still filled after a whole clear";

    mrb_value last = mrb_nil_value();
    for (mrb_int i = 0; i < RARRAY_LEN(objects) && filled_slots(mrb) < slots; ++i) {
        const mrb_value object = mrb_ary_entry(objects, i);
        const int before = filled_slots(mrb);
        ASSERT_EQ(call_f(mrb, object), "1");
        if (filled_slots(mrb) > before) last = object;
    }
    ASSERT_EQ(filled_slots(mrb), slots) << "the calls filled another count of slots";

    c.change(mrb, mrb_obj_class(mrb, last), mrb_class_ptr(global("$base")), mrb_class_ptr(global("$module")));
    ASSERT_EQ(mrb->exc, nullptr) << "the change raised";
    const auto [result, why] = expected(c.result, c.differences);
    EXPECT_EQ(call_f(mrb, last), result) << "(" << why << ")";
#endif
}

std::string slot_row_name(const testing::TestParamInfo<slot_row>& info) {
    return std::string(std::get<0>(info.param).name) + "_at_" + std::to_string(std::get<1>(info.param)) + "_slots";
}

INSTANTIATE_TEST_SUITE_P(Semantics, MethodCacheSlots,
                         testing::Combine(testing::ValuesIn(slot_changes), testing::ValuesIn(slot_counts)),
                         slot_row_name);

}  // namespace
}  // namespace sieve::test
