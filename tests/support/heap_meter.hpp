// An allocator for open_state that meters the bytes a state holds (every
// block carries its size in a header of its own) and refuses, on demand,
// the requests that would take it past a limit or that a failure plan names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/failure_plan.h"

namespace sieve::test {

struct heap_meter {
    std::size_t live = 0;
    std::size_t peak = 0;
    std::size_t limit = SIZE_MAX;           // refused: a request past it
    sieve_failure_plan* plan = nullptr;     // refused: the requests it names
};

inline void* allocate_metered(void* block, std::size_t size, void* context) {
    constexpr std::size_t header = alignof(std::max_align_t);
    auto& meter = *static_cast<heap_meter*>(context);
    char* base = block ? static_cast<char*>(block) - header : nullptr;
    std::size_t old_size = 0;
    if (base) std::memcpy(&old_size, base, sizeof old_size);
    if (size == 0) {
        meter.live -= old_size;
        std::free(base);
        return nullptr;
    }
    if (meter.plan && sieve_request_fails(meter.plan)) return nullptr;
    if (size > old_size && meter.live - old_size + size > meter.limit) return nullptr;
    char* grown = static_cast<char*>(std::realloc(base, size + header));
    if (!grown) return nullptr;
    std::memcpy(grown, &size, sizeof size);
    meter.live = meter.live - old_size + size;
    if (meter.live > meter.peak) meter.peak = meter.live;
    return grown + header;
}

}  // namespace sieve::test
