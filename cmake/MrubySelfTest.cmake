# mruby's own test suite over the tuned interpreter: the fetched release with
# the project's patches and gem, built as build_config.rb builds the library
# (mruby/selftest_config.rb), then mrbtest and, for the command-line tools,
# bintest. A check run on demand, not part of the build:
#
#   cmake --build <dir> --target mruby_selftest
#
# fails unless both report no KO and no crash. Included at the end of
# TunedMruby.cmake, which provides
#   SIEVE_MRUBY_SOURCE_DIR   the fetched, unpatched source
#   SIEVE_MRUBY_PATCHES      the project's patches, in the order they apply
#   SIEVE_MRUBY_GEM_DIR      the project's gem

if(NOT SIEVE_MRUBY_KIND STREQUAL "tuned")
  return()
endif()

set(_selftest_scripts "${PROJECT_SOURCE_DIR}/mruby")
set(_selftest_work "${CMAKE_BINARY_DIR}/mruby-${SIEVE_MRUBY_RELEASE}-selftest")

# The library's own settings, less the profile-guided pass: the test driver
# is not the training run.
list(JOIN SIEVE_MRUBY_CFLAGS " " _selftest_cflags)
list(JOIN SIEVE_HARDENING_FLAGS " " _selftest_hardening)
string(STRIP "${_selftest_cflags} ${_selftest_hardening}" _selftest_cflags)
list(JOIN SIEVE_MRUBY_DEFINES " " _selftest_defines)
foreach(_switch IN ITEMS LTO PIE)
  if(SIEVE_MRUBY_${_switch})
    set(_selftest_${_switch} ON)
  else()
    set(_selftest_${_switch} OFF)
  endif()
endforeach()

add_custom_target(mruby_selftest
  COMMAND ${CMAKE_COMMAND} -E env
    "MRUBY_CONFIG=${_selftest_scripts}/selftest_config.rb"
    "SIEVE_MRUBY_CC=${CMAKE_C_COMPILER}"
    "SIEVE_MRUBY_CXX=${CMAKE_CXX_COMPILER}"
    "SIEVE_MRUBY_AR=${CMAKE_C_COMPILER_AR}"
    "SIEVE_MRUBY_CFLAGS=${_selftest_cflags}"
    "SIEVE_MRUBY_DEFINES=${_selftest_defines}"
    "SIEVE_MRUBY_LTO=${_selftest_LTO}"
    "SIEVE_MRUBY_PIE=${_selftest_PIE}"
    SIEVE_MRUBY_OWN_REJECT=ON
    "SIEVE_MRUBY_GEM_DIR=${SIEVE_MRUBY_GEM_DIR}"
    "${_selftest_scripts}/selftest" "${SIEVE_MRUBY_SOURCE_DIR}" "${_selftest_work}"
    ${SIEVE_MRUBY_PATCHES}
  COMMENT "Running mruby ${SIEVE_MRUBY_RELEASE}'s own tests over the patched source"
  USES_TERMINAL
  VERBATIM)
