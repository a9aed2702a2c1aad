#include "diagnostics.hpp"

#include <cerrno>
#include <cstring>

#include <mruby/error.h>
#include <mruby/string.h>

namespace sieve {

namespace {

struct description_request {
    mrb_value exception;
    bool class_only;
};

extern "C" mrb_value describe_body(mrb_state* mrb, void* data) {
    const auto& request = *static_cast<const description_request*>(data);
    if (request.class_only) {
        return mrb_str_new_cstr(mrb, mrb_obj_classname(mrb, request.exception));
    }
    // The interpreter's own wording: "message (Class)".
    return mrb_inspect(mrb, request.exception);
}

}  // namespace

void report(std::string_view text, std::string_view reason) noexcept {
    // Plain stdio and no allocation: this must work when memory has run out.
    std::fwrite(program_name.data(), 1, program_name.size(), stderr);
    std::fputs(": ", stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (!reason.empty()) {
        std::fputs(": ", stderr);
        std::fwrite(reason.data(), 1, reason.size(), stderr);
    }
    std::fputc('\n', stderr);
}

void report_exception(mrb_state* mrb, bool compiler_spoke) noexcept {
    if (mrb->exc == mrb->nomem_err) {
        // Preallocated so that it can be raised with no memory left; describing
        // it through the interpreter would need memory again.
        report("Out of memory (NoMemoryError)");
        return;
    }
    description_request request{mrb_obj_value(mrb->exc), compiler_spoke};
    mrb_bool failed = FALSE;
    const mrb_value text = mrb_protect_error(mrb, describe_body, &request, &failed);
    if (failed || !mrb_string_p(text)) {
        report("script failed; its exception could not be described");
        return;
    }
    report(std::string_view(RSTRING_PTR(text), static_cast<std::size_t>(RSTRING_LEN(text))));
}

bool output_reached(std::FILE* out, int earlier_errno) noexcept {
    errno = 0;
    const bool flushed = std::fflush(out) == 0;
    const int reason = flushed ? earlier_errno : errno;
    if (flushed && !std::ferror(out)) return true;
    if (reason != 0) {
        report("write error", std::strerror(reason));
    } else {
        report("write error");
    }
    return false;
}

}  // namespace sieve
