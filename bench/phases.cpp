// sieve's sequence cut after one of its phases, for bench/run's start-up
// breakdown: each cut's wall time, instructions and page faults less the
// one before it are what that phase costs. Linked as sieve is, against the
// same interpreter; state creation in its two halves as mrb_open makes it
// (the core, then the gems), with mruby's default allocation, as sieve's.
//
//   sieve_phases main|core|gems|compile|run|close
//
// "main" returns at once (the kernel's exec, the loader, the C and C++
// runtimes' start-up and the exit); "close" is the whole sequence, the line
// written by the script as sieve's is.
#include <cstring>

#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/proc.h>

#include "script.hpp"

// The gems' initialisation, which mrb_open runs after mrb_open_core: mruby's
// build generates it, without a header.
extern "C" void mrb_init_mrbgems(mrb_state* mrb);

int main(int argc, char** argv) {
    static const char* const phases[] = {"main", "core", "gems", "compile", "run", "close"};
    int last = -1;
    for (int k = 0; argc == 2 && k < 6; ++k) {
        if (std::strcmp(argv[1], phases[k]) == 0) last = k;
    }
    if (last < 0) return 2;
    if (last == 0) return 0;
    mrb_state* const mrb = mrb_open_core(mrb_default_allocf, nullptr);
    if (mrb == nullptr) return 1;
    if (last == 1) return 0;
    mrb_init_mrbgems(mrb);
    if (mrb->exc != nullptr) return 1;
    if (last == 2) return 0;
    mrbc_context* const context = mrbc_context_new(mrb);
    mrb_parser_state* const parser = mrb_parse_string(mrb, sieve::script, context);
    if (parser == nullptr || parser->nerr != 0) return 1;
    RProc* const proc = mrb_generate_code(mrb, parser);
    mrb_parser_free(parser);
    if (proc == nullptr) return 1;
    if (last == 3) return 0;
    mrb_top_run(mrb, proc, mrb_top_self(mrb), 0);
    if (mrb->exc != nullptr) return 1;
    if (last == 4) return 0;
    mrbc_context_free(mrb, context);
    mrb_close(mrb);
    return 0;
}
