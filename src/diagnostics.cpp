#include "diagnostics.hpp"

#include <cerrno>
#include <cstring>

#include <mruby/error.h>
#include <mruby/string.h>

namespace sieve {

namespace {

// A diagnostic line being composed in place.
class line_buffer {
public:
    // Appends `text`, escaping control characters, and stops at the first
    // character (or escape) that would not leave room for the newline.
    void append(std::string_view text) noexcept {
        for (std::size_t i = 0; i < text.size() && !cut_;) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x20 || byte == 0x7f) {
                put_escape(byte);
                ++i;
                continue;
            }
            // One UTF-8 character: its first byte and the continuation bytes.
            std::size_t length = 1;
            if (byte >= 0xc0) {
                while (length < 4 && i + length < text.size() &&
                       (static_cast<unsigned char>(text[i + length]) & 0xc0) == 0x80) {
                    ++length;
                }
            }
            put(text.substr(i, length));
            i += length;
        }
    }

    // Ends the line, cut back to make room for "..." when the text did not
    // fit whole, and writes it.
    void write() noexcept {
        if (cut_) {
            size_ = size_before_ellipsis_;
            std::memcpy(text_ + size_, ellipsis.data(), ellipsis.size());
            size_ += ellipsis.size();
        }
        text_[size_++] = '\n';
        // stderr is not fully buffered, and the line holds no other line
        // feed: a single fwrite of the whole of it is a single write(2).
        std::fwrite(text_, 1, size_, stderr);
        std::fflush(stderr);
    }

private:
    static constexpr std::string_view ellipsis = "...";
    // The text of the longest line, which leaves room for its newline.
    static constexpr std::size_t longest_text = longest_diagnostic - 1;

    void put(std::string_view unit) noexcept {
        if (size_ + unit.size() > longest_text) {
            cut_ = true;
            return;
        }
        std::memcpy(text_ + size_, unit.data(), unit.size());
        size_ += unit.size();
        if (size_ + ellipsis.size() <= longest_text) size_before_ellipsis_ = size_;
    }

    void put_escape(unsigned char byte) noexcept {
        static constexpr char hex[] = "0123456789abcdef";
        switch (byte) {
        case '\n': put("\\n"); break;
        case '\r': put("\\r"); break;
        case '\t': put("\\t"); break;
        default: {
            const char escape[] = {'\\', 'x', hex[byte >> 4], hex[byte & 0xf]};
            put(std::string_view(escape, sizeof escape));
        }
        }
    }

    char text_[longest_diagnostic];
    std::size_t size_ = 0;
    // The longest whole-character prefix that "..." can follow.
    std::size_t size_before_ellipsis_ = 0;
    bool cut_ = false;
};

struct description_request {
    mrb_value exception;
    bool rejected_by_compiler;
};

// "message (Class)" is composed here rather than taken from the
// exception's inspect, whose form changed in mruby 4 ("#<Class: message>").
extern "C" mrb_value describe_body(mrb_state* mrb, void* data) {
    const auto& request = *static_cast<const description_request*>(data);
    // Once it is no longer pending, nothing the collector sees holds the
    // exception but the arena, which the protection restores on its way
    // out. It goes there while still pending: growing the arena may collect,
    // and raises (into the protection) when memory has run out.
    mrb_gc_protect(mrb, request.exception);
    // The calls that describe it must not find an exception already pending.
    mrb->exc = nullptr;
    const mrb_value class_name = mrb_str_new_cstr(mrb, mrb_obj_classname(mrb, request.exception));
    if (request.rejected_by_compiler) return class_name;
    // Exception#message falls back to the class name when there is none.
    const mrb_value message = mrb_obj_as_string(mrb, mrb_funcall(mrb, request.exception, "message", 0));
    if (RSTRING_LEN(message) == 0 || mrb_str_equal(mrb, message, class_name)) return class_name;
    const mrb_value text = mrb_str_dup(mrb, message);
    mrb_str_cat_lit(mrb, text, " (");
    mrb_str_cat_str(mrb, text, class_name);
    mrb_str_cat_lit(mrb, text, ")");
    return text;
}

void report_write_error(int reason) noexcept {
    if (reason != 0) {
        report(diagnostic::write_error, std::strerror(reason));
    } else {
        report(diagnostic::write_error);
    }
}

}  // namespace

void report(std::string_view text, std::string_view reason) noexcept {
    line_buffer line;
    line.append(program_name);
    line.append(": ");
    line.append(text);
    if (!reason.empty()) {
        line.append(": ");
        line.append(reason);
    }
    line.write();
}

void report_exception(mrb_state* mrb, bool rejected_by_compiler) noexcept {
    description_request request{mrb_obj_value(mrb->exc), rejected_by_compiler};
    mrb_bool failed = FALSE;
    const mrb_value text = mrb_protect_error(mrb, describe_body, &request, &failed);
    if (failed || !mrb_string_p(text)) {
        report(diagnostic::exception_undescribed);
        return;
    }
    report(std::string_view(RSTRING_PTR(text), static_cast<std::size_t>(RSTRING_LEN(text))));
}

bool flush_or_report(std::FILE* out, int errno_after_run) noexcept {
    errno = 0;
    const bool flushed = std::fflush(out) == 0;
    const int reason = flushed ? errno_after_run : errno;
    if (flushed && !std::ferror(out)) return true;
    report_write_error(reason);
    return false;
}

bool close_or_report(std::FILE* out) noexcept {
    errno = 0;
    if (std::fclose(out) == 0) return true;
    report_write_error(errno);
    return false;
}

}  // namespace sieve
