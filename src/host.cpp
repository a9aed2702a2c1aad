#include "host.hpp"

#include <cerrno>
#include <cstdlib>

#include <mruby/compile.h>
#include <mruby/error.h>

#include "diagnostics.hpp"

namespace sieve {

namespace {

// A raise that escapes the load (mruby 3.1 raises outside any protection
// when memory runs out while it parses or compiles) leaves this frame by
// longjmp, so it must own nothing that needs destroying.
extern "C" mrb_value load_body(mrb_state* mrb, void* script) {
    return mrb_load_string(mrb, static_cast<const char*>(script));
}

// The state is unusable when creating it failed without saying so by a
// null: mruby 4.0 returns a state with the exception pending when the
// core's or a gem's initialisation raises (MRB_OPEN_FAILURE).
bool state_usable(mrb_state* mrb) noexcept {
    if (mrb == nullptr) {
        report(diagnostic::state_without_memory);
        return false;
    }
    if (mrb->exc != nullptr) {
        report(out_of_memory(mrb) ? diagnostic::state_without_memory
                                  : diagnostic::state_initialisation_failed);
        return false;
    }
    return true;
}

// Runs the script and reports its failure. `errno_after_run` receives errno
// as the run left it, before anything else can change it.
bool run_script(mrb_state* mrb, const char* script, int& errno_after_run) noexcept {
    mrb_bool escaped = FALSE;
    const mrb_value result =
        mrb_protect_error(mrb, load_body, const_cast<char*>(script), &escaped);
    errno_after_run = errno;
    if (escaped) {
        // The protection hands the exception back instead of leaving it
        // pending; put it back so that it is reported like any other.
        mrb->exc = mrb_obj_ptr(result);
    }
    if (mrb->exc == nullptr && !mrb_undef_p(result)) return true;
    if (mrb->exc == nullptr) {
        // Undef with nothing raised: no parser could be had, which happens
        // only when the parser's first allocation fails.
        report(diagnostic::parser_without_memory);
    } else if (out_of_memory(mrb)) {
        // Its own out-of-memory exception is preallocated, and describing
        // it would need memory again.
        report(diagnostic::script_without_memory);
    } else {
        // mruby 3.1 to 4.0 return undef when the parser or code generator
        // rejected the text, and they have printed why.
        report_exception(mrb, !escaped && mrb_undef_p(result));
    }
    return false;
}

}  // namespace

int run(state_ptr state, const char* script) noexcept {
    if (!state_usable(state.get())) return EXIT_FAILURE;
    int errno_after_run = 0;
    const bool script_ran = run_script(state.get(), script, errno_after_run);
    state.reset();
    const bool output_reached = flush_or_report(stdout, errno_after_run);
    return script_ran && output_reached ? EXIT_SUCCESS : EXIT_FAILURE;
}

int close_output(int status) noexcept {
    if (status != EXIT_SUCCESS) return status;
    return close_or_report(stdout) ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace sieve
