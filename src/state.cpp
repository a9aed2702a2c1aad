#include "state.hpp"

#include <cstdlib>

#include <mruby/version.h>

#include "diagnostics.hpp"

// SIEVE_TUNED_MRUBY: the library is the one built here, whose fixes end
// every refused request in a null state or mruby's own NoMemoryError
// (mruby/3.3/series): the host reads memory off the state, and a state
// opened without an allocator of the caller's is plain mrb_open's. A
// system library turns a refusal into other failures too (3.1 to 4.0: a
// ScriptError or SyntaxError from the compiler, after printing; 4.0, when
// the core's NoMemoryError is not made yet, a half-made state with nothing
// pending; 3.1 and 3.2, an exit inside mrb_open): there every allocation
// passes through the host, which notes a refused one.
#if !SIEVE_TUNED_MRUBY
#define SIEVE_ROUTES_ALLOCATION 1
#elif MRUBY_RELEASE_MAJOR >= 4
// A caller's allocator reaches a state through mrb_open_allocf, which
// mruby 4 has not: its states' memory would need the route below.
#error "the tuned mruby 4 takes no caller's allocator without routing every state's"
#endif

// mruby 3.1 and 3.2's generated gem initialisation calls exit() when a
// gem's Ruby code raises (memory running out, mostly), from deep inside
// mrb_open: no return path reaches the host, but exit handlers still run.
// (3.3 and 4.0 return, with a null state or the exception pending.)
#if MRUBY_RELEASE_MAJOR == 3 && MRUBY_RELEASE_MINOR < 3
#define SIEVE_OPEN_MAY_EXIT 1
#endif

namespace sieve {

namespace {

// The caller's allocator of the state opened last: process-wide, as mruby
// 4's is.
struct allocation_route {
    allocation_function allocate = nullptr;  // null: mruby's default
    void* context = nullptr;
    const mrb_state* owner = nullptr;
};

allocation_route route;

#if SIEVE_ROUTES_ALLOCATION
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
#else
void* allocate_routed(mrb_state*, void* block, std::size_t size) noexcept {
    return route.allocate(block, size, route.context);
}
#endif

#if MRUBY_RELEASE_MAJOR < 4
extern "C" void* allocf_routed(mrb_state* mrb, void* block, size_t size, void*) {
    return allocate_routed(mrb, block, size);
}
#endif

#if SIEVE_OPEN_MAY_EXIT
bool inside_mrb_open = false;

extern "C" void report_exit_inside_mrb_open() {
    if (!inside_mrb_open) return;
    report(refused ? diagnostic::state_without_memory : diagnostic::state_initialisation_failed);
}
#endif

mrb_state* open_routed() noexcept {
#if MRUBY_RELEASE_MAJOR >= 4
    return mrb_open();
#else
    return mrb_open_allocf(allocf_routed, nullptr);
#endif
}

}  // namespace

}  // namespace sieve

#if SIEVE_ROUTES_ALLOCATION && MRUBY_RELEASE_MAJOR >= 4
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
    route = allocation_route{allocate, context, nullptr};
#if SIEVE_ROUTES_ALLOCATION
    refused = false;
#else
    if (allocate == nullptr) return state_ptr{mrb_open()};
#endif
#if SIEVE_OPEN_MAY_EXIT
    static const bool exit_handler_registered = std::atexit(report_exit_inside_mrb_open) == 0;
    inside_mrb_open = exit_handler_registered;
#endif
    mrb_state* const mrb = open_routed();
#if SIEVE_OPEN_MAY_EXIT
    inside_mrb_open = false;
#endif
    route.owner = mrb;
    return state_ptr{mrb};
}

bool out_of_memory(const mrb_state* mrb) noexcept {
#if SIEVE_ROUTES_ALLOCATION
    if (refused) return true;
#endif
    return mrb->exc != nullptr && mrb->exc == mrb->nomem_err;
}

}  // namespace sieve
