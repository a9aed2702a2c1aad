// SIEVE_ADDRESS_SANITIZER: defined when the tests are built with
// AddressSanitizer, which GCC says with a macro and clang with a feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define SIEVE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIEVE_ADDRESS_SANITIZER 1
#endif
#endif
