# AddressSanitizer (LeakSanitizer comes with it on Linux) and
# UndefinedBehaviorSanitizer, with SIEVE_SANITIZE, for the host, the tests
# and the tuned mruby. UBSan stops the program at its first report, as ASan
# does, so that a test sees it.
#
#   sieve_sanitize         INTERFACE target with the compile and link options:
#                          usage requirements, which no build type's flags
#                          undo
#   SIEVE_SANITIZE_FLAGS   the same flags as a list, for the tuned mruby
#
# Both are empty with SIEVE_SANITIZE off.

set(SIEVE_SANITIZE_FLAGS "")
add_library(sieve_sanitize INTERFACE)
if(NOT SIEVE_SANITIZE)
  return()
endif()

set(SIEVE_SANITIZE_FLAGS
  -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
target_compile_options(sieve_sanitize INTERFACE ${SIEVE_SANITIZE_FLAGS})
target_link_options(sieve_sanitize INTERFACE ${SIEVE_SANITIZE_FLAGS})

# LeakSanitizer stops the process's threads with ptrace, which cannot be done
# under qemu-user: whatever runs under the emulator (the tests, the programs
# they start, the tuned mruby's training run) runs without it.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(SIEVE_ENV_EXECUTABLE env)
  mark_as_advanced(SIEVE_ENV_EXECUTABLE)
  list(PREPEND CMAKE_CROSSCOMPILING_EMULATOR "${SIEVE_ENV_EXECUTABLE}" LSAN_OPTIONS=detect_leaks=0)
  message(STATUS "sieve: no LeakSanitizer under the emulator: it needs ptrace, which qemu-user cannot give")
endif()
