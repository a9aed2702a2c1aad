// sieve without its script: the tuned interpreter's state opened, the line
// written as the floor writes it (while the state is open, as sieve writes
// it), the state closed. sieve's wall time less this one's is what running
// the script costs; this one's less the floor's is what loading the program
// and making and closing the state cost.
#include <cstdio>

#include "state.hpp"

int main() {
    const sieve::state_ptr state = sieve::open_state();
    if (!state) return 1;
    return std::fputs(SIEVE_LINE "\n", stdout) < 0;
}
