// Expected results computed without the interpreter.
#pragma once

#include <string>
#include <vector>

namespace sieve::test {

// Every prime p with 2 <= p <= max, ascending, by trial division.
std::vector<long> primes_up_to(long max);

// The line the program prints: first ten and last ten primes up to 10000.
std::string expected_line();

}  // namespace sieve::test
