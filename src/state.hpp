// Creation and ownership of an interpreter state, and what the host learns
// about its memory.
#pragma once

#include <cstddef>
#include <memory>

#include <mruby.h>

namespace sieve {

struct state_closer {
    void operator()(mrb_state* mrb) const noexcept;
};

// Closing the state frees every object the script created.
using state_ptr = std::unique_ptr<mrb_state, state_closer>;

// mruby's allocation contract without its state argument: like realloc for
// a non-zero size, like free (returning null) for zero.
using allocation_function = void* (*)(void* block, std::size_t size, void* context);

// Opens a state with mruby's default allocation, or with `allocate` and
// `context` when given. Null when no state could be had. Every allocation of
// the state passes through the host, which notes a refused request (see
// memory_was_refused). The route is process-wide, because mruby 4 has only a
// process-wide allocator: one state with an allocator of its own at a time,
// and `context` must outlive it.
//
// When mruby ends the process from inside state creation (mruby 3.1's gem
// initialisation exits when a gem's Ruby code raises, and prints nothing for
// an exception without a backtrace, as the out-of-memory one is), the line
// for a failed creation is still written.
state_ptr open_state(allocation_function allocate = nullptr, void* context = nullptr) noexcept;

// Whether an allocation was refused since the last open_state. mruby turns a
// refusal into many things on its way out (its NoMemoryError, a ScriptError
// from the code generator, a method missing from a half-made state), so this
// is how the host tells that memory ran out.
bool memory_was_refused() noexcept;

}  // namespace sieve
