#include "state.hpp"

#include <cstdlib>

#include <mruby/version.h>

#include "diagnostics.hpp"

namespace sieve {

namespace {

// The allocator of the state opened last: process-wide, as mruby 4's is.
struct allocation_route {
    allocation_function allocate = nullptr;  // null: mruby's default
    void* context = nullptr;
    const mrb_state* owner = nullptr;
};

allocation_route route;
bool refused = false;  // since the last open_state

#if MRUBY_RELEASE_MAJOR >= 4
// The body of mruby 4's own mrb_basic_alloc_func, which the host's replaces.
void* default_allocation(mrb_state*, void* block, std::size_t size) noexcept {
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, size);
}
#else
void* default_allocation(mrb_state* mrb, void* block, std::size_t size) noexcept {
    return mrb_default_allocf(mrb, block, size, nullptr);
}
#endif

void* allocate_routed(mrb_state* mrb, void* block, std::size_t size) noexcept {
    void* const result = route.allocate != nullptr ? route.allocate(block, size, route.context)
                                                   : default_allocation(mrb, block, size);
    if (result == nullptr && size != 0) refused = true;
    return result;
}

#if MRUBY_RELEASE_MAJOR < 4
extern "C" void* recording_allocf(mrb_state* mrb, void* block, size_t size, void*) {
    return allocate_routed(mrb, block, size);
}
#endif

bool inside_mrb_open = false;

// mruby 3.1's generated gem initialisation calls exit() when a gem's Ruby
// code raises (memory running out, mostly), from deep inside mrb_open: no
// return path reaches the host, but exit handlers still run. (3.3 and 4.0
// leave the exception pending in the state they return instead.)
extern "C" void report_exit_inside_mrb_open() {
    if (!inside_mrb_open) return;
    report(refused ? diagnostic::state_without_memory : diagnostic::state_initialisation_failed);
}

}  // namespace

}  // namespace sieve

#if MRUBY_RELEASE_MAJOR >= 4
// mruby 4 removed mrb_open_allocf and per-state allocators: all of its
// memory comes from this function, which an application may define in
// place of the library's own (src/allocf.c, alone in its object file).
extern "C" void* mrb_basic_alloc_func(void* block, size_t size) {
    return sieve::allocate_routed(nullptr, block, size);
}
#endif

namespace sieve {

void state_closer::operator()(mrb_state* mrb) const noexcept {
    mrb_close(mrb);
    // The allocator and its context may go once their state has.
    if (mrb == route.owner) route = allocation_route{};
}

state_ptr open_state(allocation_function allocate, void* context) noexcept {
    static const bool exit_handler_registered = std::atexit(report_exit_inside_mrb_open) == 0;
    route = allocation_route{allocate, context, nullptr};
    refused = false;
    inside_mrb_open = exit_handler_registered;
#if MRUBY_RELEASE_MAJOR >= 4
    mrb_state* const mrb = mrb_open();
#else
    // What mrb_open does in mruby 3, with the host's recording allocator in
    // place of mrb_default_allocf, to which it forwards.
    mrb_state* const mrb = mrb_open_allocf(recording_allocf, nullptr);
#endif
    inside_mrb_open = false;
    route.owner = mrb;
    return state_ptr{mrb};
}

bool memory_was_refused() noexcept {
    return refused;
}

}  // namespace sieve
