#include "host.hpp"
#include "script.hpp"

// Arguments, input and environment are deliberately not read.
int main() {
    return sieve::close_output(sieve::run(sieve::open_state(), sieve::script));
}
