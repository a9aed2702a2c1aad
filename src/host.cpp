#include "host.hpp"

#include <cerrno>
#include <cstdlib>

#include <mruby/compile.h>
#include <mruby/error.h>

#include "diagnostics.hpp"
#include "state.hpp"

namespace sieve {

namespace {

// A raise that escapes the load (memory running out while the text is
// parsed or compiled) leaves this frame by longjmp, so it must own nothing
// that needs destroying.
extern "C" mrb_value load_body(mrb_state* mrb, void* script) {
    return mrb_load_string(mrb, static_cast<const char*>(script));
}

// Runs the script and reports its failure. `errno_after` receives errno as
// the run left it, before anything else can change it.
bool run_script(mrb_state* mrb, const char* script, int& errno_after) noexcept {
    mrb_bool escaped = FALSE;
    const mrb_value result =
        mrb_protect_error(mrb, load_body, const_cast<char*>(script), &escaped);
    errno_after = errno;
    if (escaped) {
        // The protection hands the exception back instead of leaving it
        // pending; put it back so that it is reported like any other.
        mrb->exc = mrb_obj_ptr(result);
    }
    if (mrb->exc != nullptr) {
        // An undefined result means the text never ran: the parser or code
        // generator rejected it and has printed why.
        report_exception(mrb, !escaped && mrb_undef_p(result));
        return false;
    }
    if (mrb_undef_p(result)) {
        // No parser could be had, and nothing was raised to say so: that
        // happens only when the parser's first allocation fails.
        report("cannot parse the script: not enough memory");
        return false;
    }
    return true;
}

}  // namespace

int run(mrb_state* mrb, const char* script) noexcept {
    bool script_ran = false;
    int errno_after_run = 0;
    {
        const state_ptr state{mrb};
        if (!state) {
            report("cannot create interpreter state: not enough memory");
            return EXIT_FAILURE;
        }
        script_ran = run_script(state.get(), script, errno_after_run);
    }
    const bool output_ok = output_reached(stdout, errno_after_run);
    return script_ran && output_ok ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace sieve
