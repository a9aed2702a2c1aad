/*
 * Tests each number by trial division, then formats slices of the resulting list as text to
 * compare with real output.
 */
#include "oracle.hpp"

namespace sieve::test {

std::vector<long> primes_up_to(long max) {
    std::vector<long> primes;
    for (long n = 2; n <= max; ++n) {
        bool prime = true;
        // A composite has a divisor no larger than its square root: 49 falls at d = 7, while 53
        // stays prime because 8 * 8 exceeds it.
        for (long d = 2; d * d <= n; ++d) {
            if (n % d == 0) {
                prime = false;
                break;
            }
        }
        if (prime) primes.push_back(n);
    }
    return primes;
}

namespace {

// The interpreter's inspect form of an Array of Integer: "[2, 3, 5]".
std::string inspect(const std::vector<long>& numbers) {
    std::string text = "[";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i != 0) text += ", ";
        text += std::to_string(numbers[i]);
    }
    return text + "]";
}

}  // namespace

std::string expected_line() {
    const std::vector<long> primes = primes_up_to(10000);
    // Both slices need at least ten primes; the limit of 10000 gives 1229.
    const std::vector<long> first(primes.begin(), primes.begin() + 10);
    const std::vector<long> last(primes.end() - 10, primes.end());
    return inspect(first) + "..." + inspect(last) + "\n";
}

}  // namespace sieve::test
