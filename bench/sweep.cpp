// Calls the script's own method, Sieve.sieve(n), through the embedding API
// for the benchmark's sweep over n: the script's text up to the end of its
// module defines the method, and the call's result is summed up as
// "[count, last]", as `p [r.size, r.last]` prints it in CRuby.
//
//   sieve_sweep N
//   sieve_sweep --definitions   (writes those definitions, for CRuby to load)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <mruby.h>
#include <mruby/array.h>
#include <mruby/compile.h>
#include <mruby/string.h>

#include "script.hpp"
#include "state.hpp"

namespace {

// The script's definitions: its text up to the line that closes its module.
std::string definitions() {
    const std::string_view text(sieve::script);
    const std::string_view closing = "\nend\n";
    return std::string(text.substr(0, text.find(closing) + closing.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: sieve_sweep N | --definitions\n", stderr);
        return EXIT_FAILURE;
    }
    if (std::string_view(argv[1]) == "--definitions") {
        return std::fputs(definitions().c_str(), stdout) < 0 ? EXIT_FAILURE : EXIT_SUCCESS;
    }
    const long n = std::strtol(argv[1], nullptr, 10);
    const sieve::state_ptr state = sieve::open_state();
    if (!state) return EXIT_FAILURE;
    mrb_state* mrb = state.get();
    mrb_load_string(mrb, definitions().c_str());
    mrb_value result = mrb_nil_value();
    if (mrb->exc == nullptr) {
        result = mrb_funcall(mrb, mrb_obj_value(mrb_module_get(mrb, "Sieve")), "sieve", 1,
                             mrb_int_value(mrb, n));
    }
    if (mrb->exc != nullptr || !mrb_array_p(result)) {
        mrb_print_error(mrb);
        return EXIT_FAILURE;
    }
    const mrb_int count = RARRAY_LEN(result);
    const mrb_value last = count > 0 ? mrb_ary_ref(mrb, result, count - 1) : mrb_nil_value();
    const mrb_value summary = mrb_inspect(mrb, mrb_assoc_new(mrb, mrb_int_value(mrb, count), last));
    std::printf("%.*s\n", static_cast<int>(RSTRING_LEN(summary)), RSTRING_PTR(summary));
    return EXIT_SUCCESS;
}
