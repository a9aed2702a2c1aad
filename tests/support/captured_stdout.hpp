// Collects what this process writes to standard output while it lives.
#pragma once

#include <cstdio>
#include <string>

namespace sieve::test {

class captured_stdout {
public:
    captured_stdout();
    ~captured_stdout();
    captured_stdout(const captured_stdout&) = delete;
    captured_stdout& operator=(const captured_stdout&) = delete;

    // Restores standard output and returns what was written meanwhile.
    std::string release();

private:
    int saved_fd_ = -1;
    std::FILE* file_ = nullptr;
};

}  // namespace sieve::test
