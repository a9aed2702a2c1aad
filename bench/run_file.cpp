// Runs a Ruby program from a file through the embedding API, on the host's
// own state as sieve runs its script: the file's text handed to
// mrb_load_string. For the benchmark's other forms of the sieve and its
// everyday programs, against the tuned library and stock mruby alike.
//
//   sieve_run_file FILE
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <mruby.h>
#include <mruby/compile.h>

#include "state.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: sieve_run_file FILE\n", stderr);
        return EXIT_FAILURE;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file) {
        std::fprintf(stderr, "sieve_run_file: cannot read %s\n", argv[1]);
        return EXIT_FAILURE;
    }
    const sieve::state_ptr state = sieve::open_state();
    if (!state) return EXIT_FAILURE;
    mrb_state* mrb = state.get();
    mrb_load_string(mrb, text.c_str());
    if (mrb->exc != nullptr) {
        mrb_print_error(mrb);
        return EXIT_FAILURE;
    }
    return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
