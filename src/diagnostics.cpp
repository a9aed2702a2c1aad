#include "diagnostics.hpp"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <mruby/error.h>
#include <mruby/string.h>

namespace sieve {

namespace {

// How long standard error has to take a diagnostic; a write that a
// terminal, a pipe or a file takes is far quicker.
constexpr std::chrono::milliseconds stderr_patience{500};
// More than the bookkeeping of a thread takes of the heap.
constexpr std::size_t thread_room = 4096;

// stderr is not fully buffered, and a diagnostic holds no line feed but its
// last: a single fwrite of the whole of it is a single write(2).
void put_on_stderr(const char* text, std::size_t size) noexcept {
    std::fwrite(text, 1, size, stderr);
    std::fflush(stderr);
}

// Writes on stderr from a thread of its own and waits for it within
// stderr_patience; past that, ends the program with EXIT_FAILURE at once,
// since every diagnostic ends it that way. C's stdio gives no bound of its
// own: glibc's and musl's retry a write(2) that takes nothing, forever, and
// a blocked reader blocks it. Without a thread (memory has run out), the
// line is written here, unbounded.
void put_on_stderr_within_patience(const char* text, std::size_t size) noexcept {
    // A thread takes memory, and its failure is thrown, which may take
    // memory too (once the C++ runtime's emergency pool could not be had,
    // that ends the program): none is tried when a little cannot be had.
    // Through a volatile, so that no compiler drops the request as unused.
    void* volatile room = std::malloc(thread_room);
    if (room == nullptr) {
        put_on_stderr(text, size);
        return;
    }
    std::free(room);
    struct handover {
        std::mutex mutex;
        std::condition_variable written;
        bool done = false;
    } state;
    std::thread writer;
    try {
        writer = std::thread([&state, text, size] {
            put_on_stderr(text, size);
            const std::lock_guard<std::mutex> lock(state.mutex);
            state.done = true;
            state.written.notify_one();
        });
    } catch (...) {
        put_on_stderr(text, size);
        return;
    }
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.written.wait_for(lock, stderr_patience, [&state] { return state.done; })) {
        // Neither stdio's exit-time flushing nor the writer may hold it up.
        std::_Exit(EXIT_FAILURE);
    }
    lock.unlock();
    writer.join();
}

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
        put_on_stderr_within_patience(text_, size_);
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
