// What a test's own use of the system does when a call fails.
#pragma once

#include <cerrno>
#include <system_error>

namespace sieve::test {

// Throws the failure of `what`, with the reason errno gives.
[[noreturn]] inline void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace sieve::test
