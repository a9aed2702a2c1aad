// Bytecode that stock mruby 3.3's compiler wrote still loads and runs: the
// project's patches add instructions only after the stock ones, whose
// numbers stay. The fixture is fixtures/stock_rows.rb as the compiler of
// an unpatched 3.3.0 source tree wrote it (`mrbc -Bstock_rows`), its bytes
// alone in fixtures/stock_rows.inc; it runs Array#reject, a remainder, an
// equality with a small Integer, a hash, a string, a rescue and an ensure.
#include <cstddef>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/irep.h>
#include <mruby/string.h>

#include "state.hpp"
#include "support/mruby_release.hpp"

namespace sieve::test {
namespace {

const std::uint8_t stock_rows[] = {
#include "fixtures/stock_rows.inc"
};

TEST(StockBytecode, LoadsAndRuns) {
    if (!mruby_release::loads_3_3_bytecode) GTEST_SKIP() << "the fixture is mruby 3.3's bytecode; this library is another release";
    const state_ptr state{mrb_open()};
    ASSERT_TRUE(state);
    mrb_state* mrb = state.get();
    const mrb_value result = mrb_load_irep_buf(mrb, stock_rows, sizeof stock_rows);
    ASSERT_EQ(mrb->exc, nullptr) << mrb_obj_classname(mrb, mrb_obj_value(mrb->exc));
    const mrb_value text = mrb_inspect(mrb, result);
    // CRuby's text for `rows(10)` of fixtures/stock_rows.rb
    EXPECT_EQ(std::string(RSTRING_PTR(text), static_cast<std::size_t>(RSTRING_LEN(text))),
              "\"5-[1, 2.5, \\\"s\\\", :sym, nil, true, true]x!\"");
}

}  // namespace
}  // namespace sieve::test
