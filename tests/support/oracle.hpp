// Expected results computed without the interpreter.
#pragma once

#include <string>
#include <vector>

namespace sieve::test {

// Every prime p with 2 <= p <= max, ascending, by trial division.
std::vector<long> primes_up_to(long max);

// The interpreter's inspect form of an Array of Integer: "[2, 3, 5]".
std::string inspect(const std::vector<long>& numbers);

// The line the program prints: first ten and last ten primes up to 10000.
std::string expected_line();

}  // namespace sieve::test
