# Builds mruby from Debian's source package of one release, with the
# project's patches and its own configuration (mruby/build_config.rb), and
# provides it as Mruby::Mruby: -O3, link-time optimisation shared with the
# host, and a profile-guided second pass whose training run is sieve itself.
#
# The source is fetched once at configure time; the library is built at
# build time, and again whenever a setting, a patch, the scripts or the
# host's sources (the training run) change. Sets SIEVE_MRUBY_KIND to "tuned"
# on success; otherwise says why and leaves it empty.

set(SIEVE_MRUBY_KIND "")

# The Debian suite whose source package carries each release. A stable
# release's suite keeps its version for years; testing replaces it without
# notice, and its index may be past its Valid-Until date.
set(_tuned_suite_3.1 bookworm)
set(_tuned_suite_3.3 trixie)
set(_tuned_suite_4.0 testing)
set(_tuned_suite_options_4.0 check-valid-until=no)
# The releases that the project's own work covers: Array's own reject
# (mruby/gems/mruby-array-reject) knows their internals, the others keep the
# one they inherit from Enumerable; their patches make memory running out an
# ordinary failure at every allocation, which the allocation sweeps hold
# them to. Each becomes SIEVE_MRUBY_<FACT>, ON or OFF.
set(_tuned_OWN_REJECT_releases 3.1 3.3)
set(_tuned_MEMORY_SAFE_releases 3.3)

set(SIEVE_MRUBY_RELEASE 3.3 CACHE STRING "mruby release of the tuned build (3.1, 3.3 or 4.0)")
set_property(CACHE SIEVE_MRUBY_RELEASE PROPERTY STRINGS 3.1 3.3 4.0)
set(SIEVE_MRUBY_CFLAGS "-O3;-fno-gcse" CACHE STRING
  "Optimisation flags for the tuned mruby (and its training run)")
set(SIEVE_MRUBY_DEFINES "" CACHE STRING
  "Compile-time settings (MRB_*) for the tuned mruby; the host compiles with them too")
option(SIEVE_MRUBY_PGO "Profile-guided second pass for the tuned mruby" ON)
option(SIEVE_MRUBY_LTO "Link-time optimisation across mruby and the host" ON)
option(SIEVE_MRUBY_PIE
  "Position-independent tuned mruby and sieve, loaded at a random address; OFF makes sieve a fixed-address executable, whose dispatch takes a few fewer instructions" ON)
option(SIEVE_MRUBY_FALLBACK
  "Fall back to the system mruby when the tuned one cannot be built" ON)

function(_tuned_mruby_unavailable why)
  if(NOT SIEVE_MRUBY_FALLBACK)
    message(FATAL_ERROR "sieve: ${why}.")
  endif()
  message(WARNING "sieve: ${why}; building against the system mruby instead "
    "(configure with -DSIEVE_MRUBY_TUNED=OFF to choose that directly).")
endfunction()

if(NOT DEFINED _tuned_suite_${SIEVE_MRUBY_RELEASE})
  message(FATAL_ERROR "sieve: SIEVE_MRUBY_RELEASE is '${SIEVE_MRUBY_RELEASE}'; "
    "the tuned build knows 3.1, 3.3 and 4.0.")
endif()

if(NOT CMAKE_C_COMPILER_ID STREQUAL "GNU" OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  _tuned_mruby_unavailable("the tuned mruby is built with GCC, and the compilers are \
${CMAKE_C_COMPILER_ID}/${CMAKE_CXX_COMPILER_ID}")
  return()
endif()

set(_tuned_tools_missing "")
foreach(_tool IN ITEMS apt-get dpkg-source patch ruby rake bison)
  string(MAKE_C_IDENTIFIER "SIEVE_${_tool}_EXECUTABLE" _var)
  string(TOUPPER "${_var}" _var)
  find_program(${_var} ${_tool})
  mark_as_advanced(${_var})
  if(NOT ${_var})
    list(APPEND _tuned_tools_missing ${_tool})
  endif()
endforeach()
if(_tuned_tools_missing)
  list(JOIN _tuned_tools_missing ", " _missing)
  _tuned_mruby_unavailable("building the tuned mruby needs ${_missing} \
(Debian: apt-get install dpkg-dev patch ruby rake bison)")
  return()
endif()

if(SIEVE_MRUBY_LTO)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT _tuned_ipo OUTPUT _tuned_ipo_why LANGUAGES C CXX)
  if(NOT _tuned_ipo)
    _tuned_mruby_unavailable("link-time optimisation is not available: ${_tuned_ipo_why}")
    return()
  endif()
endif()

set(_tuned_dir "${CMAKE_BINARY_DIR}/mruby-${SIEVE_MRUBY_RELEASE}")
set(_tuned_scripts "${PROJECT_SOURCE_DIR}/mruby")
execute_process(
  COMMAND "${_tuned_scripts}/fetch-source" "${_tuned_dir}/fetched" "${SIEVE_MRUBY_RELEASE}"
          "${_tuned_suite_${SIEVE_MRUBY_RELEASE}}" ${_tuned_suite_options_${SIEVE_MRUBY_RELEASE}}
  RESULT_VARIABLE _tuned_fetch)
if(NOT _tuned_fetch EQUAL 0)
  _tuned_mruby_unavailable("Debian's mruby ${SIEVE_MRUBY_RELEASE} source package could not be \
fetched (from ${_tuned_suite_${SIEVE_MRUBY_RELEASE}}; remove ${_tuned_dir}/fetched/failed to try again)")
  return()
endif()

set(_tuned_source "${_tuned_dir}/fetched/source")
set(_tuned_out "${_tuned_dir}/out")
set(_tuned_library "${_tuned_out}/lib/libmruby.a")
set(_tuned_defines "${_tuned_out}/defines.rsp")
set(SIEVE_MRUBY_LICENSE_FILE "${_tuned_out}/LICENSE")

# The project's own fixes to this release, one file per fault.
file(GLOB _tuned_patches CONFIGURE_DEPENDS
  "${_tuned_scripts}/patches/${SIEVE_MRUBY_RELEASE}/*.patch")
list(SORT _tuned_patches)

foreach(_fact IN ITEMS OWN_REJECT MEMORY_SAFE)
  if(SIEVE_MRUBY_RELEASE IN_LIST _tuned_${_fact}_releases)
    set(SIEVE_MRUBY_${_fact} ON)
  else()
    set(SIEVE_MRUBY_${_fact} OFF)
  endif()
endforeach()

# The project's own gems are part of the configuration.
file(GLOB_RECURSE _tuned_gem_files CONFIGURE_DEPENDS "${_tuned_scripts}/gems/*")

# The training run is the program itself, built from these sources.
set(_tuned_training_sources ${SIEVE_HOST_SOURCES} src/main.cpp)
list(TRANSFORM _tuned_training_sources PREPEND "${PROJECT_SOURCE_DIR}/")
list(JOIN _tuned_training_sources "\n" _tuned_training_text)
file(CONFIGURE OUTPUT "${_tuned_dir}/training-sources.txt" CONTENT "${_tuned_training_text}\n" @ONLY)
file(GLOB _tuned_host_headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/*.hpp")

# Every setting, in a file that changes only when one does: the library
# depends on it, so a changed option rebuilds it under any generator.
# mruby's build splits the lists on blanks.
list(JOIN SIEVE_MRUBY_CFLAGS " " _tuned_cflags_text)
# The library is hardened as the host is (Hardening.cmake).
list(JOIN SIEVE_HARDENING_FLAGS " " _tuned_hardening_text)
string(STRIP "${_tuned_cflags_text} ${_tuned_hardening_text}" _tuned_cflags_text)
list(JOIN SIEVE_MRUBY_DEFINES " " _tuned_defines_text)
foreach(_switch IN ITEMS LTO PIE PGO)
  if(SIEVE_MRUBY_${_switch})
    set(_tuned_${_switch} ON)
  else()
    set(_tuned_${_switch} OFF)
  endif()
endforeach()
set(_tuned_settings
  "SIEVE_MRUBY_CC=${CMAKE_C_COMPILER}"
  "SIEVE_MRUBY_CXX=${CMAKE_CXX_COMPILER}"
  "SIEVE_MRUBY_AR=${CMAKE_C_COMPILER_AR}"
  "SIEVE_MRUBY_CFLAGS=${_tuned_cflags_text}"
  "SIEVE_MRUBY_DEFINES=${_tuned_defines_text}"
  "SIEVE_MRUBY_LTO=${_tuned_LTO}"
  "SIEVE_MRUBY_PIE=${_tuned_PIE}"
  "SIEVE_MRUBY_PGO=${_tuned_PGO}"
  "SIEVE_MRUBY_OWN_REJECT=${SIEVE_MRUBY_OWN_REJECT}"
  "SIEVE_INCLUDE_DIR=${PROJECT_SOURCE_DIR}/src"
  "SIEVE_LINE=${SIEVE_LINE}")
list(JOIN _tuned_settings "\n" _tuned_settings_text)
file(CONFIGURE OUTPUT "${_tuned_dir}/settings.txt" CONTENT "${_tuned_settings_text}\n" @ONLY)

add_custom_command(
  OUTPUT "${_tuned_library}" "${_tuned_defines}" "${SIEVE_MRUBY_LICENSE_FILE}"
  COMMAND ${CMAKE_COMMAND} -E env
    "MRUBY_CONFIG=${_tuned_scripts}/build_config.rb"
    ${_tuned_settings}
    "${_tuned_scripts}/build-tuned" "${_tuned_source}" "${_tuned_dir}/work" "${_tuned_out}"
    "${_tuned_dir}/training-sources.txt" ${_tuned_patches}
  DEPENDS
    "${_tuned_dir}/settings.txt"
    "${_tuned_dir}/training-sources.txt"
    "${_tuned_scripts}/build_config.rb"
    ${_tuned_gem_files}
    "${_tuned_scripts}/build-tuned"
    "${_tuned_dir}/fetched/fetched"
    ${_tuned_patches}
    ${_tuned_training_sources}
    ${_tuned_host_headers}
  COMMENT "Building the tuned mruby ${SIEVE_MRUBY_RELEASE} (PGO ${SIEVE_MRUBY_PGO}, LTO ${SIEVE_MRUBY_LTO})"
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
  target_link_options(mruby_tuned INTERFACE -flto=auto)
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
set(Mruby_VERSION "${SIEVE_MRUBY_RELEASE}")
set(SIEVE_MRUBY_KIND tuned)

# For mruby's own tests over the same source (MrubySelfTest.cmake).
set(SIEVE_MRUBY_SOURCE_DIR "${_tuned_source}")
set(SIEVE_MRUBY_PATCHES ${_tuned_patches})
set(SIEVE_MRUBY_GEM_DIR "${_tuned_scripts}/gems/mruby-array-reject")
include(MrubySelfTest OPTIONAL)
