// The Ruby program that sieve carries and hands to the interpreter as text.
#pragma once

#include <cstddef>
#include <string_view>

namespace sieve {

// Parsed and compiled afresh on every run; the interpreter reads it up to the
// NUL and keeps no reference afterwards.
inline constexpr char script[] = R"ruby(module Sieve
  def self.sieve(max)
    target = (2..max).to_a
    ret = []
    until target.empty?
      ret << (prime = target.shift)
      break if prime * prime > max
      target = target.reject {|i| i % prime == 0 }
    end
    ret + target
  end
end
sieve = Sieve.sieve(10000)
print sieve.first(10), '...', sieve.last(10), "\n"
)ruby";

namespace detail {
constexpr std::size_t count_lines(std::string_view text) {
    std::size_t lines = 0;
    for (const char c : text) {
        if (c == '\n') ++lines;
    }
    return lines;
}
}  // namespace detail

// A stray edit to the text above (a lost blank, a tab, a missing line) fails
// the build rather than the output.
static_assert(sizeof script == 334 + 1, "the script is 334 bytes plus its NUL");
static_assert(detail::count_lines(script) == 14, "the script has 14 lines");
static_assert(script[sizeof script - 2] == '\n', "the last line ends in a line feed");

}  // namespace sieve
