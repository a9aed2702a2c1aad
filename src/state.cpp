#include "state.hpp"

#include <cstdlib>

#include "diagnostics.hpp"

namespace sieve {

namespace {

bool opening = false;

extern "C" void report_exit_while_opening() {
    if (opening) report("cannot create interpreter state: its initialisation failed");
}

}  // namespace

mrb_state* open_state(mrb_allocf allocf, void* user_data) noexcept {
    static const bool guarded = std::atexit(report_exit_while_opening) == 0;
    opening = guarded;
    mrb_state* const mrb = allocf != nullptr ? mrb_open_allocf(allocf, user_data) : mrb_open();
    opening = false;
    return mrb;
}

}  // namespace sieve
