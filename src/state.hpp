// Ownership of an interpreter state.
#pragma once

#include <memory>

#include <mruby.h>

namespace sieve {

struct state_closer {
    void operator()(mrb_state* mrb) const noexcept { mrb_close(mrb); }
};

// Closing the state frees every object the script created.
using state_ptr = std::unique_ptr<mrb_state, state_closer>;

}  // namespace sieve
