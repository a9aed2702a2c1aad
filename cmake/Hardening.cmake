# Debian 13's hardening (dpkg-buildflags, hardening=+all) for sieve's own
# code and for the tuned mruby: a stack protector, stack clash protection,
# control-flow protection, fortified C library calls, and relocations made
# read-only once bound, all of them at start-up.
#
#   sieve_hardening             INTERFACE target with the compile and link
#                               options, for the host, sieve and the tests
#   SIEVE_HARDENING_FLAGS       the compile flags, as a list, for GCC or Clang
#                               building optimised C or C++ (the tuned mruby)
#   SIEVE_HARDENING_LINK_FLAGS  the link flags for the compiler driver; empty
#                               where the linker lacks them (macOS)
#   SIEVE_HARDENING_CET         ON when the code is built for x86's IBT and
#                               SHSTK (-fcf-protection)
#
# Both lists are empty with SIEVE_HARDENING off.

set(SIEVE_HARDENING_FLAGS "")
set(SIEVE_HARDENING_LINK_FLAGS "")
set(SIEVE_HARDENING_CET OFF)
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
set(_hardening_code -fstack-protector-strong)

# Where Debian's dpkg-buildflags turns them on, by architecture, and the
# compilers take them (a flag that one ignores with a warning counts as not
# taken): stack clash protection on amd64, arm64 and 32-bit arm; control-flow
# protection on amd64 (IBT and SHSTK) and arm64 (PAC and BTI).
include(CheckCompilerFlag)
function(_hardening_take flag variable)
  check_compiler_flag(C "${flag}" ${variable}_C)
  check_compiler_flag(CXX "${flag}" ${variable}_CXX)
  if(${variable}_C AND ${variable}_CXX)
    set(${variable} ON PARENT_SCOPE)
  else()
    set(${variable} OFF PARENT_SCOPE)
  endif()
endfunction()
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" _hardening_cpu)
if(_hardening_cpu MATCHES "^(x86_64|amd64|aarch64|arm64|arm.*)$")
  _hardening_take(-fstack-clash-protection SIEVE_COMPILERS_HAVE_STACK_CLASH)
  if(SIEVE_COMPILERS_HAVE_STACK_CLASH)
    list(APPEND _hardening_code -fstack-clash-protection)
  endif()
endif()
if(_hardening_cpu MATCHES "^(x86_64|amd64)$")
  _hardening_take(-fcf-protection SIEVE_COMPILERS_HAVE_CF_PROTECTION)
  if(SIEVE_COMPILERS_HAVE_CF_PROTECTION)
    list(APPEND _hardening_code -fcf-protection)
    set(SIEVE_HARDENING_CET ON)
  endif()
elseif(_hardening_cpu MATCHES "^(aarch64|arm64)$")
  _hardening_take(-mbranch-protection=standard SIEVE_COMPILERS_HAVE_BRANCH_PROTECTION)
  if(SIEVE_COMPILERS_HAVE_BRANCH_PROTECTION)
    list(APPEND _hardening_code -mbranch-protection=standard)
  endif()
endif()
set(SIEVE_HARDENING_FLAGS ${_hardening_code} ${_hardening_fortify})

include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,relro,-z,now" SIEVE_LINKER_HAS_RELRO_NOW)
if(SIEVE_LINKER_HAS_RELRO_NOW)
  set(SIEVE_HARDENING_LINK_FLAGS -Wl,-z,relro -Wl,-z,now)
endif()

target_compile_options(sieve_hardening INTERFACE
  ${_hardening_code}
  # A debug build is not optimised, and glibc then warns about the request.
  $<$<NOT:$<CONFIG:Debug>>:${_hardening_fortify}>)
target_link_options(sieve_hardening INTERFACE ${SIEVE_HARDENING_LINK_FLAGS})
