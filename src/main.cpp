#include <mruby.h>

#include "host.hpp"
#include "script.hpp"

// Arguments, input and environment are deliberately not read.
int main() {
    return sieve::run(mrb_open(), sieve::script);
}
