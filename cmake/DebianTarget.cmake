# A cross build for a Debian architecture: the target's Debian name, and a
# target root that holds the target's own packages the build links (the
# tests' GoogleTest, the system variant's mruby and mruby-config), filled at
# configure time by scripts/target-root without touching this machine's apt
# or dpkg state. Included when cross-compiling with a GNU triplet as
# CMAKE_LIBRARY_ARCHITECTURE (cmake/toolchains/).
#
#   SIEVE_DEBIAN_ARCH       the target's Debian architecture (arm64, armhf)
#   SIEVE_TARGET_ROOT       the target root, searched before the system
#                           (CMAKE_FIND_ROOT_PATH)

find_program(SIEVE_DPKG_ARCHITECTURE_EXECUTABLE dpkg-architecture)
mark_as_advanced(SIEVE_DPKG_ARCHITECTURE_EXECUTABLE)
if(NOT CMAKE_LIBRARY_ARCHITECTURE OR NOT SIEVE_DPKG_ARCHITECTURE_EXECUTABLE)
  message(STATUS "sieve: no Debian target root (it needs dpkg-architecture, from dpkg-dev, "
    "and a toolchain that names the target's triplet)")
  return()
endif()
execute_process(
  COMMAND "${SIEVE_DPKG_ARCHITECTURE_EXECUTABLE}" -t "${CMAKE_LIBRARY_ARCHITECTURE}" -qDEB_HOST_ARCH
  OUTPUT_VARIABLE SIEVE_DEBIAN_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
  COMMAND_ERROR_IS_FATAL ANY)

set(SIEVE_TARGET_ROOT "${CMAKE_BINARY_DIR}/target-root" CACHE PATH
  "Where the target's own Debian packages are unpacked")
# GoogleTest for the tests; the library and its mruby-config for the system
# variant, which the tuned build falls back to.
set(_target_packages libmruby-dev mruby)
if(SIEVE_BUILD_TESTS)
  list(PREPEND _target_packages libgtest-dev)
endif()
execute_process(
  COMMAND "${PROJECT_SOURCE_DIR}/scripts/target-root" "${SIEVE_DEBIAN_ARCH}"
    "${SIEVE_TARGET_ROOT}" ${_target_packages}
  COMMAND_ERROR_IS_FATAL ANY)
list(PREPEND CMAKE_FIND_ROOT_PATH "${SIEVE_TARGET_ROOT}")
message(STATUS "sieve: cross-building for Debian ${SIEVE_DEBIAN_ARCH}, with "
  "${_target_packages} of ${SIEVE_DEBIAN_ARCH} in ${SIEVE_TARGET_ROOT}")
