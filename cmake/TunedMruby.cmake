# Builds mruby from Debian's source package of one release, with the
# project's patches and its own configuration (mruby/build_config.rb), and
# provides it as Mruby::Mruby: -O3, link-time optimisation shared with the
# host, and a profile-guided second pass trained on sieve's script.
#
# The source is fetched once at configure time; the library is built at
# build time, and again whenever a setting, a patch, the build scripts or
# sieve's script (the training run) change, but not for the rest of the host.
# Sets SIEVE_MRUBY_KIND to "tuned" on success; otherwise says why and leaves
# it empty. For other modules, once the source is fetched:
#   SIEVE_MRUBY_SOURCE_DIR  the fetched source, without the project's patches
#   SIEVE_MRUBY_PATCHES     the project's patches, in the order they apply
#   SIEVE_MRUBY_GEMS_DIR    the project's gems' folder, all built in
#   SIEVE_MRUBY_BUILD_ENV   NAME=VALUE pairs that make mruby's rake build with
#                           build_config.rb as the tuned build does (for
#                           `cmake -E env`), less what build-tuned adds for a
#                           pass of the profile-guided build

set(SIEVE_MRUBY_KIND "")

function(_tuned_mruby_unavailable why)
  if(NOT SIEVE_MRUBY_FALLBACK)
    message(FATAL_ERROR "sieve: ${why}.")
  endif()
  message(WARNING "sieve: ${why}; building against the system mruby instead "
    "(configure with -DSIEVE_MRUBY_TUNED=OFF to choose that directly).")
endfunction()

if(NOT CMAKE_C_COMPILER_ID MATCHES "^(GNU|Clang)$"
   OR NOT CMAKE_CXX_COMPILER_ID STREQUAL CMAKE_C_COMPILER_ID)
  _tuned_mruby_unavailable("the tuned mruby is built with GCC or with Clang, for C and C++ alike, \
and the compilers are ${CMAKE_C_COMPILER_ID}/${CMAKE_CXX_COMPILER_ID} (configure with \
CC=gcc CXX=g++ or CC=clang CXX=clang++ in the environment, in a fresh build directory)")
  return()
endif()

# Finds the program of each TOOL=PACKAGE pair as SIEVE_<TOOL>_EXECUTABLE:
# with HINT, in that directory alone first; then on the PATH, named TOOL
# followed by SUFFIX. `out` names those not found with the Debian packages
# that hold them ("a, b and c (Debian: apt-get install p q)"), or is empty.
function(_tuned_find_tools out)
  cmake_parse_arguments(PARSE_ARGV 1 _find "" "HINT;SUFFIX" "")
  set(_missing_tools "")
  set(_missing_packages "")
  foreach(_pair IN LISTS _find_UNPARSED_ARGUMENTS)
    string(REPLACE "=" ";" _pair "${_pair}")
    list(GET _pair 0 _tool)
    list(GET _pair 1 _package)
    string(MAKE_C_IDENTIFIER "SIEVE_${_tool}_EXECUTABLE" _var)
    string(TOUPPER "${_var}" _var)
    if(_find_HINT)
      find_program(${_var} ${_tool} PATHS "${_find_HINT}" NO_DEFAULT_PATH)
    endif()
    find_program(${_var} ${_tool}${_find_SUFFIX})
    mark_as_advanced(${_var})
    if(NOT ${_var})
      list(APPEND _missing_tools ${_tool})
      list(APPEND _missing_packages ${_package})
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
  if(_missing_tools)
    list(POP_BACK _missing_tools _last)
    list(JOIN _missing_tools ", " _missing)
    string(REGEX REPLACE "(.+)" "\\1 and " _missing "${_missing}")
    list(REMOVE_DUPLICATES _missing_packages)
    list(JOIN _missing_packages " " _missing_packages)
    set(${out} "${_missing}${_last} (Debian: apt-get install ${_missing_packages})" PARENT_SCOPE)
  endif()
endfunction()

# The archiver must read the compiler's LTO objects, and clang's profiles are
# merged by llvm-profdata: both of the compiler's own LLVM version, whose
# formats they are.
set(_tuned_ar "${CMAKE_C_COMPILER_AR}")
set(_tuned_profdata "")
set(_tuned_lto_flag -flto=auto)
set(_tuned_toolchain gcc)  # mruby's name for the compiler's flags and options
if(CMAKE_C_COMPILER_ID STREQUAL "Clang")
  set(_tuned_lto_flag -flto)
  set(_tuned_toolchain clang)
  string(REGEX MATCH "^[0-9]+" _tuned_llvm "${CMAKE_C_COMPILER_VERSION}")
  file(REAL_PATH "${CMAKE_C_COMPILER}" _tuned_clang)
  get_filename_component(_tuned_clang_dir "${_tuned_clang}" DIRECTORY)
  set(_tuned_llvm_tools llvm-ar=llvm-${_tuned_llvm} llvm-ranlib=llvm-${_tuned_llvm})
  if(SIEVE_MRUBY_PGO)
    list(APPEND _tuned_llvm_tools llvm-profdata=llvm-${_tuned_llvm})
  endif()
  # Beside the compiler, as LLVM installs them, or under the version's name.
  _tuned_find_tools(_tuned_missing ${_tuned_llvm_tools} HINT "${_tuned_clang_dir}" SUFFIX -${_tuned_llvm})
  if(_tuned_missing)
    _tuned_mruby_unavailable("the tuned mruby built with Clang ${_tuned_llvm} needs, of LLVM \
${_tuned_llvm}, ${_tuned_missing}")
    return()
  endif()
  set(_tuned_ar "${SIEVE_LLVM_AR_EXECUTABLE}")
  set(_tuned_profdata "${SIEVE_LLVM_PROFDATA_EXECUTABLE}")
  # The instrumented pass links clang's profile runtime, a package of its
  # own. Checked afresh each time: a cached failure would outlive the fix.
  if(SIEVE_MRUBY_PGO)
    include(CheckCSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS -fprofile-instr-generate)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fprofile-instr-generate)
    set(CMAKE_REQUIRED_QUIET ON)
    check_c_source_compiles("int main(void) { return 0; }" _tuned_profile_runtime)
    set(_tuned_profile_runtime_found ${_tuned_profile_runtime})
    unset(_tuned_profile_runtime CACHE)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    unset(CMAKE_REQUIRED_QUIET)
    if(NOT _tuned_profile_runtime_found)
      _tuned_mruby_unavailable("the tuned mruby's profile-guided build with Clang ${_tuned_llvm} \
needs clang's profile runtime, libclang_rt.profile (Debian: apt-get install \
libclang-rt-${_tuned_llvm}-dev; or configure with -DSIEVE_MRUBY_PGO=OFF)")
      return()
    endif()
  endif()
endif()

_tuned_find_tools(_tuned_missing
  apt-get=apt dpkg-source=dpkg-dev patch=patch python3=python3 ruby=ruby rake=rake)
if(_tuned_missing)
  _tuned_mruby_unavailable("building the tuned mruby needs ${_tuned_missing}")
  return()
endif()

# The one release the tuned build is made from, its pin and its series, as
# mruby/patch_series.py reads them from the release's folder (mruby/X.Y/):
#   SIEVE_MRUBY_RELEASE, SIEVE_MRUBY_RELEASE_DIR, SIEVE_MRUBY_PIN_SUITE,
#   SIEVE_MRUBY_PIN_VERSION, SIEVE_MRUBY_PIN_TESTED_REVISION,
#   SIEVE_MRUBY_PIN_TESTED_DSC_SHA256, SIEVE_MRUBY_FIXES_PATCHES,
#   SIEVE_MRUBY_SPEED_PATCHES, SIEVE_MRUBY_CROSS_SELF_TEST_PATCHES
set(_tuned_release_file "${CMAKE_BINARY_DIR}/mruby-release.cmake")
execute_process(
  COMMAND "${SIEVE_PYTHON3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/mruby/patch_series.py"
    cmake "${_tuned_release_file}"
  RESULT_VARIABLE _tuned_release_read)
if(NOT _tuned_release_read EQUAL 0)
  message(FATAL_ERROR "sieve: mruby/patch_series.py could not read the mruby release")
endif()
include("${_tuned_release_file}")
file(GLOB _tuned_release_files "${PROJECT_SOURCE_DIR}/mruby/*/series" "${PROJECT_SOURCE_DIR}/mruby/*/pin")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/mruby/patch_series.py" ${_tuned_release_files})

if(SIEVE_MRUBY_LTO)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT _tuned_ipo OUTPUT _tuned_ipo_why LANGUAGES C CXX)
  if(NOT _tuned_ipo)
    _tuned_mruby_unavailable("link-time optimisation is not available: ${_tuned_ipo_why} (with \
Clang, Debian: apt-get install llvm-${_tuned_llvm}-linker-tools; or configure with \
-DSIEVE_MRUBY_LTO=OFF)")
    return()
  endif()
endif()

set(_tuned_dir "${CMAKE_BINARY_DIR}/mruby-${SIEVE_MRUBY_RELEASE}")
set(_tuned_scripts "${PROJECT_SOURCE_DIR}/mruby")
set(_tuned_fetched "${_tuned_dir}/fetched")
# A source that did not verify (or that the mirror could not give whole)
# stops configuring: only a mirror that could not be reached makes a fallback.
# A fetch that failed before a fallback is remembered in the cache, so that
# a mirror that says nothing costs one wait and not one at every configure
# (as scripts/run's): a fresh build directory, `cmake --fresh` or
# SIEVE_MRUBY_FETCH_AGAIN tries again. The option holds for one configure.
if(SIEVE_MRUBY_FETCH_AGAIN)
  unset(SIEVE_MRUBY_FETCH_FAILED CACHE)
  set_property(CACHE SIEVE_MRUBY_FETCH_AGAIN PROPERTY VALUE OFF)
endif()
set(_tuned_retry_option "-DSIEVE_MRUBY_FETCH_AGAIN=ON (as in \
`scripts/run -DSIEVE_MRUBY_FETCH_AGAIN=ON`)")
if(SIEVE_MRUBY_FETCH_FAILED STREQUAL SIEVE_MRUBY_PIN_SUITE)
  _tuned_mruby_unavailable("Debian's mruby source package could not be fetched from \
${SIEVE_MRUBY_PIN_SUITE} at an earlier configure of this build directory, and is not fetched \
again unless configured with ${_tuned_retry_option}")
  return()
endif()
execute_process(
  COMMAND "${_tuned_scripts}/fetch-source" "${_tuned_fetched}" "${SIEVE_MRUBY_PIN_SUITE}"
    "${SIEVE_MRUBY_APT_ROOT}"
  OUTPUT_VARIABLE _tuned_fetch_why OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE _tuned_fetch)
if(_tuned_fetch EQUAL 2)
  set(_tuned_retry "the next configure tries again")
  if(SIEVE_MRUBY_FALLBACK)
    set(SIEVE_MRUBY_FETCH_FAILED "${SIEVE_MRUBY_PIN_SUITE}" CACHE INTERNAL
      "The suite whose mruby source could not be fetched")
    set(_tuned_retry "later configures of this build directory do not try again unless \
given ${_tuned_retry_option}")
  endif()
  _tuned_mruby_unavailable("Debian's mruby source package could not be fetched from \
${SIEVE_MRUBY_PIN_SUITE}, the mirror could not be reached: ${_tuned_fetch_why}; ${_tuned_retry}")
  return()
elseif(NOT _tuned_fetch EQUAL 0)
  message(FATAL_ERROR "sieve: Debian's mruby source package from ${SIEVE_MRUBY_PIN_SUITE} was "
    "refused: ${_tuned_fetch_why}. A source that does not verify stops configuring rather than "
    "fall back to the system mruby: configure again once the mirror serves it whole, or choose "
    "the system mruby with -DSIEVE_MRUBY_TUNED=OFF.")
endif()
unset(SIEVE_MRUBY_FETCH_FAILED CACHE)

# Debian versions read [EPOCH:]UPSTREAM-REVISION.
file(STRINGS "${_tuned_fetched}/source.dsc" _tuned_revision REGEX "^Version: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Version: +" "" _tuned_revision "${_tuned_revision}")
string(REGEX REPLACE "^[0-9]+:|-[^-]*$" "" _tuned_fetched_version "${_tuned_revision}")
file(SHA256 "${_tuned_fetched}/source.dsc" _tuned_dsc_sha256)
if(NOT _tuned_fetched_version STREQUAL SIEVE_MRUBY_PIN_VERSION)
  _tuned_mruby_unavailable("Debian's ${SIEVE_MRUBY_PIN_SUITE} carries mruby ${_tuned_revision}; the tuned \
build is of mruby ${SIEVE_MRUBY_PIN_VERSION}, the release its patches are written for")
  return()
elseif(_tuned_revision STREQUAL SIEVE_MRUBY_PIN_TESTED_REVISION)
  # The archive never serves two sources under one version: this one is not Debian's.
  if(NOT _tuned_dsc_sha256 STREQUAL SIEVE_MRUBY_PIN_TESTED_DSC_SHA256)
    message(FATAL_ERROR "sieve: Debian's mruby ${_tuned_revision} from ${SIEVE_MRUBY_PIN_SUITE} did "
      "not verify: its .dsc has SHA-256 ${_tuned_dsc_sha256} (${_tuned_fetched}/source.dsc), the "
      "one the tuned build was tested with ${SIEVE_MRUBY_PIN_TESTED_DSC_SHA256}. A source that does "
      "not verify stops configuring rather than fall back to the system mruby; "
      "-DSIEVE_MRUBY_TUNED=OFF chooses the system mruby.")
  endif()
else()
  message(WARNING "sieve: building Debian's mruby ${_tuned_revision} from ${SIEVE_MRUBY_PIN_SUITE}; the "
    "tuned build was tested with ${SIEVE_MRUBY_PIN_TESTED_REVISION}, of the same upstream version, and "
    "applies its patches to this one as they are.")
endif()

set(SIEVE_MRUBY_SOURCE_DIR "${_tuned_fetched}/source")
set(SIEVE_MRUBY_PATCHES ${SIEVE_MRUBY_FIXES_PATCHES} ${SIEVE_MRUBY_SPEED_PATCHES})

# mruby's build makes its parser again with bison, since a patch of the
# project's changes parse.y; the keyword table, an input of the parser, with
# gperf only where Debian's own patches have made it newer than its output.
set(_tuned_core "${SIEVE_MRUBY_SOURCE_DIR}/mrbgems/mruby-compiler/core")
file(TIMESTAMP "${_tuned_core}/keywords" _tuned_keywords_time "%s" UTC)
file(TIMESTAMP "${_tuned_core}/lex.def" _tuned_lex_time "%s" UTC)
set(_tuned_generators bison=bison)
if(_tuned_keywords_time GREATER _tuned_lex_time)
  list(APPEND _tuned_generators gperf=gperf)
endif()
_tuned_find_tools(_tuned_missing ${_tuned_generators})
if(_tuned_missing)
  _tuned_mruby_unavailable("building the tuned mruby needs ${_tuned_missing}")
  return()
endif()

set(SIEVE_MRUBY_GEMS_DIR "${_tuned_scripts}/gems")
# The patches leave the licence as fetched: nothing built waits for it.
set(SIEVE_MRUBY_LICENSE_FILE "${SIEVE_MRUBY_SOURCE_DIR}/LICENSE")

set(_tuned_out "${_tuned_dir}/out")
set(_tuned_library "${_tuned_out}/lib/libmruby.a")
set(_tuned_defines "${_tuned_out}/defines.rsp")

# The project's own gems are part of the configuration.
file(GLOB_RECURSE _tuned_gem_files CONFIGURE_DEPENDS "${_tuned_scripts}/gems/*")

# The training run: sieve's script, through the calls that sieve makes.
set(_tuned_trainer_sources "${_tuned_scripts}/trainer.cpp" "${PROJECT_SOURCE_DIR}/src/script.hpp")

# Every setting, in a file that changes only when one does: the library
# depends on it, so a changed option rebuilds it under any generator.
# mruby's build splits the lists on blanks.
list(JOIN SIEVE_MRUBY_CFLAGS " " _tuned_cflags_text)
# The library is hardened and sanitized as the host is (Hardening.cmake,
# Sanitize.cmake).
list(JOIN SIEVE_HARDENING_FLAGS " " _tuned_hardening_text)
list(JOIN SIEVE_SANITIZE_FLAGS " " _tuned_sanitize_text)
string(STRIP "${_tuned_cflags_text} ${_tuned_hardening_text} ${_tuned_sanitize_text}"
  _tuned_cflags_text)
# A target's own settings (cmake/toolchains/) come with the user's.
list(JOIN SIEVE_MRUBY_DEFINES " " _tuned_defines_text)
if(SIEVE_TARGET_MRUBY_DEFINES)
  list(JOIN SIEVE_TARGET_MRUBY_DEFINES " " _tuned_target_defines)
  string(STRIP "${_tuned_defines_text} ${_tuned_target_defines}" _tuned_defines_text)
endif()
set(_tuned_lto_flags "")
if(SIEVE_MRUBY_LTO)
  set(_tuned_lto_flags ${_tuned_lto_flag})
endif()
foreach(_switch IN ITEMS PIE PGO)
  if(SIEVE_MRUBY_${_switch})
    set(_tuned_${_switch} ON)
  else()
    set(_tuned_${_switch} OFF)
  endif()
endforeach()
# A cross build's own settings (TunedMrubyCross.cmake); empty in a native one.
set(_tuned_cross_settings SIEVE_MRUBY_BUILD_CC= SIEVE_MRUBY_TARGET_FLAGS= SIEVE_MRUBY_EMULATOR=)
if(CMAKE_CROSSCOMPILING)
  include(TunedMrubyCross)
  if(_tuned_cross_unavailable)
    _tuned_mruby_unavailable("${_tuned_cross_unavailable}")
    return()
  endif()
endif()
set(_tuned_settings
  "SIEVE_MRUBY_RELEASE=${SIEVE_MRUBY_RELEASE}"
  "SIEVE_MRUBY_REVISION=${_tuned_revision}"
  "SIEVE_MRUBY_TOOLCHAIN=${_tuned_toolchain}"
  "SIEVE_MRUBY_CC=${CMAKE_C_COMPILER}"
  "SIEVE_MRUBY_CXX=${CMAKE_CXX_COMPILER}"
  "SIEVE_MRUBY_AR=${_tuned_ar}"
  "SIEVE_MRUBY_PROFDATA=${_tuned_profdata}"
  "SIEVE_MRUBY_CFLAGS=${_tuned_cflags_text}"
  "SIEVE_MRUBY_DEFINES=${_tuned_defines_text}"
  "SIEVE_MRUBY_LTO_FLAGS=${_tuned_lto_flags}"
  "SIEVE_MRUBY_PIE=${_tuned_PIE}"
  "SIEVE_MRUBY_PGO=${_tuned_PGO}"
  "SIEVE_MRUBY_GEMS_DIR=${SIEVE_MRUBY_GEMS_DIR}"
  "SIEVE_MRUBY_TRAINER=${_tuned_scripts}/trainer.cpp"
  "SIEVE_INCLUDE_DIR=${PROJECT_SOURCE_DIR}/src"
  "SIEVE_LINE=${SIEVE_LINE}"
  ${_tuned_cross_settings})
# The names are mruby/environment's, which says what each means: a name
# missing there or here is a mistake of this list.
file(STRINGS "${_tuned_scripts}/environment" _tuned_contract REGEX "^[A-Z_]+ +cmake ")
list(TRANSFORM _tuned_contract REPLACE " .*" "")
set(_tuned_named "${_tuned_settings}")
list(TRANSFORM _tuned_named REPLACE "=.*" "")
list(SORT _tuned_contract)
list(SORT _tuned_named)
if(NOT _tuned_contract STREQUAL _tuned_named)
  message(FATAL_ERROR "sieve: the tuned build sets ${_tuned_named}; mruby/environment names "
    "${_tuned_contract}")
endif()
list(JOIN _tuned_settings "\n" _tuned_settings_text)
file(CONFIGURE OUTPUT "${_tuned_dir}/settings.txt" CONTENT "${_tuned_settings_text}\n" @ONLY)

set(SIEVE_MRUBY_BUILD_ENV "MRUBY_CONFIG=${_tuned_scripts}/build_config.rb" ${_tuned_settings})

add_custom_command(
  OUTPUT "${_tuned_library}" "${_tuned_defines}"
  COMMAND ${CMAKE_COMMAND} -E env ${SIEVE_MRUBY_BUILD_ENV}
    "${SIEVE_PYTHON3_EXECUTABLE}" "${_tuned_scripts}/build-tuned"
    "${SIEVE_MRUBY_SOURCE_DIR}" "${_tuned_out}" ${SIEVE_MRUBY_PATCHES}
  DEPENDS
    "${_tuned_dir}/settings.txt"
    "${_tuned_scripts}/build_config.rb"
    ${_tuned_gem_files}
    "${_tuned_scripts}/build-tuned"
    "${_tuned_scripts}/environment"
    "${_tuned_fetched}/fetched"
    ${SIEVE_MRUBY_PATCHES}
    ${_tuned_trainer_sources}
  COMMENT "Building the tuned mruby ${_tuned_revision} (PGO ${_tuned_PGO}, LTO ${SIEVE_MRUBY_LTO})"
  USES_TERMINAL
  VERBATIM)
add_custom_target(mruby_tuned_build DEPENDS "${_tuned_library}" "${_tuned_defines}")

add_library(mruby_tuned INTERFACE)
add_dependencies(mruby_tuned mruby_tuned_build)
target_include_directories(mruby_tuned SYSTEM INTERFACE "${_tuned_out}/include")
# The library's defines, read by the compiler from the file that its build
# wrote: no list here can drift from what the library was built with.
target_compile_options(mruby_tuned INTERFACE "@${_tuned_defines}")
target_link_libraries(mruby_tuned INTERFACE "${_tuned_library}" m)
if(SIEVE_MRUBY_LTO)
  # The library holds LTO objects only: whatever links it finishes them.
  target_link_options(mruby_tuned INTERFACE ${_tuned_lto_flag})
endif()
# Code built without -fpie links only into fixed-address executables; built
# with it, sieve is made position-independent too (a compiler's default may
# be either). CMake passes -pie or -no-pie only once check_pie_supported has
# run (policy CMP0083, set by cmake_minimum_required 3.14 or later).
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set_property(TARGET mruby_tuned PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ${_tuned_PIE})
add_library(Mruby::Mruby ALIAS mruby_tuned)

# The defines reach the compiler through a file, so a changed setting leaves
# the command lines as they were: objects built against the library depend
# on the file as well (sieve_compiles_against_mruby in the top-level list).
set(SIEVE_MRUBY_DEFINES_FILE "${_tuned_defines}")
set(Mruby_VERSION "${SIEVE_MRUBY_PIN_VERSION}")
set(SIEVE_MRUBY_KIND tuned)

# mruby's own test suite on this source (target mruby_selftest), where the
# module is there.
include(MrubySelfTest OPTIONAL)
