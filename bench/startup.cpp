// sieve without its script: the tuned interpreter's state opened and closed,
// and the line written as the floor writes it. sieve's wall time less this
// one's is what running the script costs; this one's less the floor's is
// what loading the program and making the state cost.
#include <cstdio>

#include "state.hpp"

int main() {
    if (!sieve::open_state()) return 1;
    return std::fputs(SIEVE_LINE "\n", stdout) < 0;
}
