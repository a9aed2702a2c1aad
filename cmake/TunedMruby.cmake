# Builds mruby from Debian's source package with sieve's own configuration
# (mruby/build_config.rb) and provides it as Mruby::Mruby: -O3, link-time
# optimisation shared with the host, and a profile-guided second pass whose
# training run is sieve itself.
#
# The source is fetched once at configure time; the library is built once at
# build time and rebuilt only when its configuration, the scripts or the
# host's sources (the training run) change. Sets SIEVE_MRUBY_TUNED to TRUE on
# success; otherwise says why and leaves it FALSE.

set(SIEVE_MRUBY_TUNED FALSE)

set(SIEVE_MRUBY_CFLAGS "-O3;-fno-gcse" CACHE STRING
  "Optimisation flags for the tuned mruby (and its training run)")
set(SIEVE_MRUBY_DEFINES "" CACHE STRING
  "Compile-time settings (MRB_*) for the tuned mruby, shared with the host")
option(SIEVE_MRUBY_PGO "Profile-guided second pass for the tuned mruby" ON)
option(SIEVE_MRUBY_LTO "Link-time optimisation across mruby and the host" ON)
option(SIEVE_MRUBY_PIE
  "Position-independent tuned mruby; OFF makes sieve a fixed-address executable, which dispatches faster" OFF)

# The gem set turns these on by itself (mruby-rational, mruby-complex).
set(_tuned_gem_defines MRB_USE_RATIONAL MRB_USE_COMPLEX)

option(SIEVE_MRUBY_FALLBACK
  "Fall back to the system mruby when the tuned one cannot be built" ON)

function(_tuned_mruby_unavailable why)
  if(NOT SIEVE_MRUBY_FALLBACK)
    message(FATAL_ERROR "sieve: ${why}.")
  endif()
  message(WARNING "sieve: ${why}; building against the system mruby instead "
    "(configure with -DSIEVE_TUNED_MRUBY=OFF to choose that directly).")
endfunction()

if(NOT CMAKE_C_COMPILER_ID STREQUAL "GNU" OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  _tuned_mruby_unavailable("the tuned mruby is built with GCC, and the compilers are \
${CMAKE_C_COMPILER_ID}/${CMAKE_CXX_COMPILER_ID}")
  return()
endif()

set(_tuned_tools_missing "")
foreach(_tool IN ITEMS apt-get dpkg-source ruby rake bison)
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
(Debian: apt-get install dpkg-dev ruby rake bison)")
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

# The same Debian version as the installed library, where there is one, so
# that the tuned and the stock build differ only in how they were built.
execute_process(COMMAND dpkg-query -W -f=\${Version} libmruby-dev
  OUTPUT_VARIABLE _tuned_version ERROR_QUIET RESULT_VARIABLE _tuned_query)
if(NOT _tuned_query EQUAL 0)
  set(_tuned_version "")
endif()

set(_tuned_dir "${CMAKE_BINARY_DIR}/mruby")
set(_tuned_scripts "${PROJECT_SOURCE_DIR}/mruby")
execute_process(
  COMMAND "${_tuned_scripts}/fetch-source" "${_tuned_dir}/fetched" ${_tuned_version}
  RESULT_VARIABLE _tuned_fetch)
if(NOT _tuned_fetch EQUAL 0)
  _tuned_mruby_unavailable("Debian's mruby source package could not be fetched")
  return()
endif()

set(_tuned_source "${_tuned_dir}/fetched/source")
set(_tuned_out "${_tuned_dir}/out")
set(_tuned_library "${_tuned_out}/lib/libmruby.a")
set(_tuned_cflags ${SIEVE_MRUBY_CFLAGS})
if(SIEVE_MRUBY_LTO)
  list(APPEND _tuned_cflags -flto=auto)
endif()
set(_tuned_ldflags "")
if(NOT SIEVE_MRUBY_PIE)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  list(APPEND _tuned_cflags -fno-pie)
  list(APPEND _tuned_ldflags -no-pie)
endif()
list(JOIN _tuned_cflags " " _tuned_cflags_text)
list(JOIN _tuned_ldflags " " _tuned_ldflags_text)
list(JOIN SIEVE_MRUBY_DEFINES " " _tuned_defines_text)
list(JOIN _tuned_gem_defines " " _tuned_gem_defines_text)
set(_tuned_pgo OFF)
if(SIEVE_MRUBY_PGO)
  set(_tuned_pgo ON)
endif()

# The project's own gems are part of the configuration.
file(GLOB_RECURSE _tuned_gem_files CONFIGURE_DEPENDS "${_tuned_scripts}/gems/*")

# The training run is the program itself, built from these sources.
set(_tuned_training_sources ${SIEVE_HOST_SOURCES} src/main.cpp)
list(TRANSFORM _tuned_training_sources PREPEND "${PROJECT_SOURCE_DIR}/")
list(JOIN _tuned_training_sources " " _tuned_training_text)

add_custom_command(
  OUTPUT "${_tuned_library}"
  COMMAND ${CMAKE_COMMAND} -E env
    "MRUBY_CONFIG=${_tuned_scripts}/build_config.rb"
    "TUNED_CC=${CMAKE_C_COMPILER}"
    "TUNED_AR=${CMAKE_C_COMPILER_AR}"
    "TUNED_CXX=${CMAKE_CXX_COMPILER}"
    "TUNED_CFLAGS=${_tuned_cflags_text}"
    "TUNED_LDFLAGS=${_tuned_ldflags_text}"
    "TUNED_DEFINES=${_tuned_defines_text}"
    "TUNED_GEM_DEFINES=${_tuned_gem_defines_text}"
    "TUNED_PGO=${_tuned_pgo}"
    "TRAIN_SOURCES=${_tuned_training_text}"
    "TRAIN_INCLUDE=${PROJECT_SOURCE_DIR}/src"
    "TRAIN_LINE=${SIEVE_LINE}"
    "${_tuned_scripts}/build-tuned" "${_tuned_source}" "${_tuned_dir}/work" "${_tuned_out}"
  DEPENDS
    "${_tuned_scripts}/build_config.rb"
    ${_tuned_gem_files}
    "${_tuned_scripts}/build-tuned"
    "${_tuned_dir}/fetched/fetched"
    ${_tuned_training_sources}
    ${PROJECT_SOURCE_DIR}/src/script.hpp
    ${PROJECT_SOURCE_DIR}/src/host.hpp
    ${PROJECT_SOURCE_DIR}/src/state.hpp
    ${PROJECT_SOURCE_DIR}/src/diagnostics.hpp
  COMMENT "Building the tuned mruby (PGO ${_tuned_pgo}, LTO ${SIEVE_MRUBY_LTO})"
  USES_TERMINAL
  VERBATIM)
add_custom_target(mruby_tuned_build DEPENDS "${_tuned_library}")

add_library(mruby_tuned INTERFACE)
add_dependencies(mruby_tuned mruby_tuned_build)
target_include_directories(mruby_tuned SYSTEM INTERFACE
  "${_tuned_source}/include" "${_tuned_out}/include")
target_compile_definitions(mruby_tuned INTERFACE ${_tuned_gem_defines} ${SIEVE_MRUBY_DEFINES})
target_link_libraries(mruby_tuned INTERFACE "${_tuned_library}" m)
if(SIEVE_MRUBY_LTO)
  # The library holds LTO objects only: whatever links it finishes them.
  target_link_options(mruby_tuned INTERFACE -flto=auto)
endif()
if(NOT SIEVE_MRUBY_PIE)
  # Code built without -fpie links only into fixed-address executables.
  set_property(TARGET mruby_tuned PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE OFF)
endif()
add_library(Mruby::Mruby ALIAS mruby_tuned)

set(SIEVE_MRUBY_TUNED TRUE)
