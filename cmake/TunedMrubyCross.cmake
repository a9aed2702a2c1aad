# The tuned mruby's cross build (included by TunedMruby.cmake when
# cross-compiling). Sets
#   _tuned_cross_settings     NAME=VALUE pairs for build_config.rb and
#                             build-tuned: this machine's C compiler, the
#                             target's flags, the emulator
#   _tuned_PGO                OFF where no training run can be had
#   _tuned_cross_unavailable  why the tuned build cannot be made, or empty
#
# mruby's build makes its mrbc for this machine, since it runs during the
# build, and the library for the target (build_config.rb); clang is told the
# target as CMake tells it. The training run goes through the emulator,
# without which there is no profile to be had.

set(_tuned_cross_unavailable "")
set(_tuned_cross_settings "")
if(CMAKE_C_COMPILER_ID STREQUAL "Clang")
  set(SIEVE_BUILD_CC_EXECUTABLE "${CMAKE_C_COMPILER}")  # without --target: for this machine
else()
  find_program(SIEVE_BUILD_CC_EXECUTABLE NAMES cc gcc DOC "C compiler for this machine (mrbc)")
  mark_as_advanced(SIEVE_BUILD_CC_EXECUTABLE)
  if(NOT SIEVE_BUILD_CC_EXECUTABLE)
    set(_tuned_cross_unavailable "the tuned mruby's cross build compiles mrbc for this machine, \
and there is no C compiler for it (Debian: apt-get install gcc)")
    return()
  endif()
endif()
set(_tuned_target_flags "")
if(CMAKE_C_COMPILER_TARGET)
  list(APPEND _tuned_target_flags "--target=${CMAKE_C_COMPILER_TARGET}")
endif()
if(CMAKE_SYSROOT)
  list(APPEND _tuned_target_flags "--sysroot=${CMAKE_SYSROOT}")
endif()
list(JOIN _tuned_target_flags " " _tuned_target_flags)
if(_tuned_PGO AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(WARNING "sieve: no profile-guided pass for the tuned mruby: its training run must "
    "run the target's code, and no CMAKE_CROSSCOMPILING_EMULATOR is set (the toolchain files "
    "in cmake/toolchains/ set qemu-user)")
  set(_tuned_PGO OFF)
elseif(_tuned_PGO AND CMAKE_C_COMPILER_ID STREQUAL "Clang")
  include(CheckLinkerFlag)
  check_linker_flag(C -fprofile-instr-generate SIEVE_TARGET_HAS_CLANG_PROFILE_RUNTIME)
  if(NOT SIEVE_TARGET_HAS_CLANG_PROFILE_RUNTIME)
    message(WARNING "sieve: no profile-guided pass for the tuned mruby: clang "
      "${CMAKE_C_COMPILER_VERSION} has no profiling runtime for ${CMAKE_C_COMPILER_TARGET} "
      "(libclang_rt.profile-${CMAKE_SYSTEM_PROCESSOR}.a)")
    set(_tuned_PGO OFF)
  endif()
endif()
# One element of the settings' list: TunedMruby.cmake writes the semicolons
# back into the settings file.
string(REPLACE ";" "$<SEMICOLON>" _tuned_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
set(_tuned_cross_settings
  "SIEVE_MRUBY_BUILD_CC=${SIEVE_BUILD_CC_EXECUTABLE}"
  "SIEVE_MRUBY_TARGET_FLAGS=${_tuned_target_flags}"
  "SIEVE_MRUBY_EMULATOR=${_tuned_emulator}")
