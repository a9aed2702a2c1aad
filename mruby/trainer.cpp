// The training run of the tuned mruby's profile-guided pass: sieve's script
// through the calls that sieve makes, and nothing else of the host, so that
// the profile, and the library built with it, follow the script alone.
// Prints what the script prints; fails when the script raised.
#include <mruby.h>
#include <mruby/compile.h>

#include "script.hpp"

int main() {
    mrb_state* const mrb = mrb_open();
    if (mrb == nullptr) return 1;
    mrb_load_string(mrb, sieve::script);
    const bool raised = mrb->exc != nullptr;
    mrb_close(mrb);
    return raised ? 1 : 0;
}
