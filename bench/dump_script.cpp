// Writes the embedded script text, byte for byte, for the stand-alone
// interpreters to run.
#include <cstdio>

#include "script.hpp"

int main() {
    return std::fputs(sieve::script, stdout) < 0 ? 1 : 0;
}
