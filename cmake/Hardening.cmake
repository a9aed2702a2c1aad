# Debian's hardening for sieve's own code and for the tuned mruby: a stack
# protector, fortified C library calls, and relocations made read-only once
# bound, all of them at start-up.
#
#   sieve_hardening             INTERFACE target with the compile and link
#                               options, for the host, sieve and the tests
#   SIEVE_HARDENING_FLAGS       the compile flags, as a list, for GCC or Clang
#                               building optimised C or C++ (the tuned mruby)
#   SIEVE_HARDENING_LINK_FLAGS  the link flags for the compiler driver; empty
#                               where the linker lacks them (macOS)
#
# Both lists are empty with SIEVE_HARDENING off.

set(SIEVE_HARDENING_FLAGS "")
set(SIEVE_HARDENING_LINK_FLAGS "")
add_library(sieve_hardening INTERFACE)

if(NOT SIEVE_HARDENING)
  return()
endif()

# Level 3 also checks buffers whose size is known only at run time (GCC 12
# and glibc 2.34 or later; older ones treat it as level 2). It takes effect
# only in optimised code. One word for the preprocessor: the undefinition
# silences a toolchain that defines its own level, and mruby's record of the
# defines its library was built with (read by the host) leaves it out.
set(_hardening_fortify "-Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3")
set(_hardening_stack -fstack-protector-strong)
set(SIEVE_HARDENING_FLAGS ${_hardening_stack} ${_hardening_fortify})

include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,relro,-z,now" SIEVE_LINKER_HAS_RELRO_NOW)
if(SIEVE_LINKER_HAS_RELRO_NOW)
  set(SIEVE_HARDENING_LINK_FLAGS -Wl,-z,relro -Wl,-z,now)
endif()

target_compile_options(sieve_hardening INTERFACE
  ${_hardening_stack}
  # A debug build is not optimised, and glibc then warns about the request.
  $<$<NOT:$<CONFIG:Debug>>:${_hardening_fortify}>)
target_link_options(sieve_hardening INTERFACE ${SIEVE_HARDENING_LINK_FLAGS})
