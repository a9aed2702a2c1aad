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
#   SIEVE_MRUBY_GEMS_DIR     the project's gems' folder
#   SIEVE_MRUBY_BUILD_ENV    the environment that builds the library

if(NOT SIEVE_MRUBY_KIND STREQUAL "tuned")
  return()
endif()

set(_selftest_scripts "${PROJECT_SOURCE_DIR}/mruby")
set(_selftest_work "${CMAKE_BINARY_DIR}/mruby-selftest")

# A cross build's test driver and tools run under the emulator, which
# bintest needs fixes of its own to pass on (the series' cross self-test
# section; each patch says why).
set(_selftest_patches ${SIEVE_MRUBY_PATCHES})
if(CMAKE_CROSSCOMPILING)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    return()  # nothing could run the tests
  endif()
  list(APPEND _selftest_patches ${SIEVE_MRUBY_CROSS_SELF_TEST_PATCHES})
endif()

# The library's own settings, with this configuration in place of
# build_config.rb (one pass: the test driver is not the training run).
add_custom_target(mruby_selftest
  COMMAND ${CMAKE_COMMAND} -E env ${SIEVE_MRUBY_BUILD_ENV}
    "MRUBY_CONFIG=${_selftest_scripts}/selftest_config.rb"
    "${SIEVE_PYTHON3_EXECUTABLE}" "${_selftest_scripts}/build-tuned" --selftest
    "${SIEVE_MRUBY_SOURCE_DIR}" "${_selftest_work}"
    ${_selftest_patches}
  COMMENT "Running mruby ${Mruby_VERSION}'s own tests over the patched source"
  USES_TERMINAL
  VERBATIM)
