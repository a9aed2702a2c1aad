/*
 * Points descriptor 1 at a temporary file and later restores the saved one, so writes that bypass
 * stdio are caught too.
 */
#include "captured_stdout.hpp"

#include <unistd.h>

#include "system_failure.hpp"

namespace sieve::test {

captured_stdout::captured_stdout() {
    std::fflush(stdout);
    file_ = std::tmpfile();
    if (file_ == nullptr) fail("tmpfile");
    saved_fd_ = ::dup(STDOUT_FILENO);
    if (saved_fd_ < 0 || ::dup2(::fileno(file_), STDOUT_FILENO) < 0) {
        fail("redirect stdout");
    }
}

captured_stdout::~captured_stdout() {
    if (file_ != nullptr) release();
}

std::string captured_stdout::release() {
    std::fflush(stdout);
    ::dup2(saved_fd_, STDOUT_FILENO);
    ::close(saved_fd_);
    std::string text;
    // The duplicated descriptor shares this file's offset, which the captured writes left at their
    // end.
    std::rewind(file_);
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
    std::fclose(file_);
    // Null tells the destructor that nothing is left to release.
    file_ = nullptr;
    return text;
}

}  // namespace sieve::test
