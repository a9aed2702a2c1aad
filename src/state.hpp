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
// `context` when given (the tests' allocators that fail on demand). Null
// when no state could be had. The caller's allocator is process-wide,
// because mruby 4 has only a process-wide allocator: one state with an
// allocator of its own at a time, and `context` must outlive it.
//
// With the tuned library a state without a caller's allocator is plain
// mrb_open's. With a system library every allocation of the state passes
// through the host, which notes a refused request (see out_of_memory), and
// when mruby ends the process from inside state creation (mruby 3.1 and
// 3.2's gem initialisation exits when a gem's Ruby code raises, and prints
// nothing for an exception without a backtrace, as the out-of-memory one
// is), the line for a failed creation is still written.
state_ptr open_state(allocation_function allocate = nullptr, void* context = nullptr) noexcept;

// Whether memory ran out in `mrb`, whatever mruby made of it on its way
// out: its own NoMemoryError is pending (the tuned library ends every
// refusal there, or in a null state), or, with a system library, which
// turns a refusal into other things too (a ScriptError or SyntaxError from
// the compiler, a method missing from a half-made state), a request was
// refused since the last open_state.
bool out_of_memory(const mrb_state* mrb) noexcept;

}  // namespace sieve
