// Creation and ownership of an interpreter state.
#pragma once

#include <memory>

#include <mruby.h>

namespace sieve {

struct state_closer {
    void operator()(mrb_state* mrb) const noexcept { mrb_close(mrb); }
};

// Closing the state frees every object the script created.
using state_ptr = std::unique_ptr<mrb_state, state_closer>;

// mrb_open, or mrb_open_allocf with `allocf` and `user_data` when an
// allocator is given. Null when the state cannot be created. When mruby ends
// the process from inside state creation (its gem initialisation exits when
// a gem's own Ruby code raises, and prints nothing when the exception has no
// backtrace, as the out-of-memory one has not), a diagnostic is still written.
mrb_state* open_state(mrb_allocf allocf = nullptr, void* user_data = nullptr) noexcept;

}  // namespace sieve
