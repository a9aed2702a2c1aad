// An allocator for open_state that fails the requests its plan names.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "failure_plan.h"

namespace sieve::test {

using failure_plan = sieve_failure_plan;

// mruby's allocation contract (realloc for a non-zero size, free for zero)
// over the C library's, failing the requests `plan` (a failure_plan) names.
// mruby collects garbage and asks again after a failure, so a single one is
// often survived.
inline void* allocate_by_plan(void* block, std::size_t size, void* plan) {
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    if (sieve_request_fails(static_cast<failure_plan*>(plan))) return nullptr;
    return std::realloc(block, size);
}

}  // namespace sieve::test
