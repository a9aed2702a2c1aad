#[=======================================================================[.rst:
FindMruby
---------

Finds the mruby interpreter library and its headers.

Search order: ``MRUBY_ROOT`` (CMake or environment variable, an install
prefix or an mruby build directory), ``CMAKE_PREFIX_PATH``, the directories
named by ``mruby-config``, then the system.

Code compiled against mruby's headers must see the same ``MRB_*`` defines as
the library was built with; only ``mruby-config`` knows them, so it is
required. Its include and library paths are used as hints and only when they
exist (Debian's name the package builder's directories).

Imported target:

``Mruby::Mruby``
  The static interpreter library, with its headers, defines and the system
  libraries it needs.

The headers must also compile as installed; a missing header is named.
Debian's libmruby-dev 4.0.0-1 ships ``mruby/presym.h`` without the generated
``mruby/presym/id.h`` it includes: when only that is missing, an empty one
from the build tree joins the target's include directories, and a status
message says so. Code built against it names its symbols at run time
(``mrb_intern_lit``), not with ``MRB_SYM()`` or the ``E_*_ERROR`` macros.

Result variables: ``Mruby_FOUND``, ``Mruby_VERSION``, ``Mruby_DEFINITIONS``,
``SIEVE_MRUBY_LICENSE_FILE`` (the library's copyright notice, which goes with
every binary that links it).
#]=======================================================================]

set(_mruby_hints "")
foreach(_root IN ITEMS "${MRUBY_ROOT}" "$ENV{MRUBY_ROOT}")
  if(_root)
    list(APPEND _mruby_hints "${_root}" "${_root}/build/host")
  endif()
endforeach()

# A cross build's mruby-config is the target's (a shell script that runs
# here too), under CMAKE_FIND_ROOT_PATH, not this machine's.
set(_mruby_config_mode "")
if(CMAKE_CROSSCOMPILING)
  set(_mruby_config_mode ONLY_CMAKE_FIND_ROOT_PATH)
endif()
find_program(MRUBY_CONFIG_EXECUTABLE mruby-config
  HINTS ${_mruby_hints} PATH_SUFFIXES bin ${_mruby_config_mode}
  DOC "mruby-config of the mruby to build against")

set(_mruby_definitions "")
set(_mruby_include_hints "")
set(_mruby_library_hints "")
set(_mruby_link_libraries "")
if(MRUBY_CONFIG_EXECUTABLE)
  execute_process(COMMAND "${MRUBY_CONFIG_EXECUTABLE}" --cflags
    OUTPUT_VARIABLE _mruby_cflags OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _mruby_result)
  execute_process(COMMAND "${MRUBY_CONFIG_EXECUTABLE}" --libs
    OUTPUT_VARIABLE _mruby_libs OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND "${MRUBY_CONFIG_EXECUTABLE}" --libmruby-path
    OUTPUT_VARIABLE _mruby_libpath OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(_mruby_result EQUAL 0)
    separate_arguments(_mruby_cflags UNIX_COMMAND "${_mruby_cflags}")
    foreach(_flag IN LISTS _mruby_cflags)
      if(_flag MATCHES "^-D(.+)$")
        list(APPEND _mruby_definitions "${CMAKE_MATCH_1}")
      elseif(_flag MATCHES "^-I(.+)$" AND IS_DIRECTORY "${CMAKE_MATCH_1}")
        list(APPEND _mruby_include_hints "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    separate_arguments(_mruby_libs UNIX_COMMAND "${_mruby_libs}")
    foreach(_flag IN LISTS _mruby_libs)
      if(_flag MATCHES "^-l(.+)$" AND NOT CMAKE_MATCH_1 STREQUAL "mruby")
        list(APPEND _mruby_link_libraries "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(_mruby_libpath)
      get_filename_component(_mruby_libdir "${_mruby_libpath}" DIRECTORY)
      if(IS_DIRECTORY "${_mruby_libdir}")
        list(APPEND _mruby_library_hints "${_mruby_libdir}")
      endif()
    endif()
  endif()
endif()

find_path(MRUBY_INCLUDE_DIR mruby.h
  HINTS ${_mruby_hints} ${_mruby_include_hints} PATH_SUFFIXES include
  DOC "Directory holding mruby.h")
find_library(MRUBY_LIBRARY
  NAMES libmruby.a mruby
  HINTS ${_mruby_hints} ${_mruby_library_hints} PATH_SUFFIXES lib
  DOC "The mruby library")

if(MRUBY_INCLUDE_DIR AND EXISTS "${MRUBY_INCLUDE_DIR}/mruby/version.h")
  file(STRINGS "${MRUBY_INCLUDE_DIR}/mruby/version.h" _mruby_version_lines
    REGEX "^#define MRUBY_RELEASE_(MAJOR|MINOR|TEENY) +[0-9]+")
  foreach(_part IN ITEMS MAJOR MINOR TEENY)
    string(REGEX REPLACE ".*#define MRUBY_RELEASE_${_part} +([0-9]+).*" "\\1"
      _mruby_${_part} "${_mruby_version_lines}")
  endforeach()
  set(Mruby_VERSION "${_mruby_MAJOR}.${_mruby_MINOR}.${_mruby_TEENY}")
endif()

# A compile of the headers that code embedding mruby includes, with the
# library's defines: a broken installation is better reported here than in
# the middle of the build.
function(_mruby_headers_compile result include_dirs)
  set(_dir "${CMAKE_BINARY_DIR}${CMAKE_FILES_DIRECTORY}/FindMruby")
  file(WRITE "${_dir}/probe.c"
    "#include <mruby.h>\n#include <mruby/compile.h>\n#include <mruby/error.h>\n"
    "#include <mruby/string.h>\nmrb_state *probe(void) { return mrb_open(); }\n")
  list(TRANSFORM _mruby_definitions PREPEND "-D" OUTPUT_VARIABLE _define_flags)
  # Compiled, not linked: the library is checked by linking sieve.
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  try_compile(_compiles "${_dir}" SOURCES "${_dir}/probe.c"
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${include_dirs}"
    COMPILE_DEFINITIONS ${_define_flags}
    OUTPUT_VARIABLE _output)
  # try_compile keeps its result in the cache, where it must not stay.
  set(_ok ${_compiles})
  unset(_compiles CACHE)
  set(${result} ${_ok} PARENT_SCOPE)
  set(_missing "")
  if(NOT _ok AND _output MATCHES "([A-Za-z0-9_/.-]+\\.h): No such file")
    set(_missing "${CMAKE_MATCH_1}")
  endif()
  set(${result}_MISSING "${_missing}" PARENT_SCOPE)
endfunction()

set(MRUBY_HEADERS_COMPILE FALSE)
set(_mruby_include_dirs "${MRUBY_INCLUDE_DIR}")
if(MRUBY_INCLUDE_DIR AND MRUBY_CONFIG_EXECUTABLE)
  _mruby_headers_compile(MRUBY_HEADERS_COMPILE "${_mruby_include_dirs}")
  # mruby/presym/id.h is generated when mruby is built, and Debian's
  # libmruby-dev 4.0.0-1 leaves it out. It defines the symbols of the
  # MRB_SYM() macros only; code that names its symbols at run time needs
  # none of them, so an empty one from the build tree does.
  if(NOT MRUBY_HEADERS_COMPILE AND MRUBY_HEADERS_COMPILE_MISSING STREQUAL "mruby/presym/id.h")
    set(_mruby_presym_dir "${CMAKE_BINARY_DIR}${CMAKE_FILES_DIRECTORY}/FindMruby/include")
    file(WRITE "${_mruby_presym_dir}/mruby/presym/id.h"
      "/* Left out by this installation of mruby: its MRB_SYM() symbols are unknown. */\n")
    _mruby_headers_compile(MRUBY_HEADERS_COMPILE "${MRUBY_INCLUDE_DIR};${_mruby_presym_dir}")
    if(MRUBY_HEADERS_COMPILE)
      list(APPEND _mruby_include_dirs "${_mruby_presym_dir}")
      message(STATUS "mruby ${Mruby_VERSION} in ${MRUBY_INCLUDE_DIR} lacks the generated "
        "mruby/presym/id.h that mruby/presym.h includes: an empty one is supplied from "
        "${_mruby_presym_dir} (MRB_SYM() and the E_*_ERROR macros cannot be used with it)")
    endif()
  endif()
  if(NOT MRUBY_HEADERS_COMPILE)
    set(_mruby_missing "")
    if(MRUBY_HEADERS_COMPILE_MISSING)
      set(_mruby_missing " (missing: ${MRUBY_HEADERS_COMPILE_MISSING})")
    endif()
    message(SEND_ERROR "mruby ${Mruby_VERSION}'s headers in ${MRUBY_INCLUDE_DIR} do not compile"
      "${_mruby_missing}; this installation of mruby cannot be built against. Use the tuned "
      "build (-DSIEVE_MRUBY_TUNED=ON, the default with GCC on Debian), which builds mruby from "
      "source, or point MRUBY_ROOT at a working mruby.")
  endif()
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Mruby
  REQUIRED_VARS MRUBY_LIBRARY MRUBY_INCLUDE_DIR MRUBY_CONFIG_EXECUTABLE MRUBY_HEADERS_COMPILE
  VERSION_VAR Mruby_VERSION
  REASON_FAILURE_MESSAGE
    "Install mruby. On Debian or Ubuntu: 'apt-get install libmruby-dev mruby' \
(the library and its mruby-config). On macOS: 'brew install mruby'. Or set \
MRUBY_ROOT to an mruby installation or build directory.")

if(Mruby_FOUND)
  set(Mruby_DEFINITIONS "${_mruby_definitions}")
  # Debian's copyright file of the package that holds the headers, or the
  # licence of an mruby source or build tree.
  get_filename_component(_mruby_prefix "${MRUBY_INCLUDE_DIR}" DIRECTORY)
  foreach(_license IN ITEMS "${_mruby_prefix}/share/doc/libmruby-dev/copyright"
                            "${_mruby_prefix}/LICENSE" "${_mruby_prefix}/../../LICENSE")
    if(EXISTS "${_license}")
      get_filename_component(SIEVE_MRUBY_LICENSE_FILE "${_license}" ABSOLUTE)
      break()
    endif()
  endforeach()
  if(NOT _mruby_link_libraries AND UNIX)
    set(_mruby_link_libraries m)
  endif()
  if(NOT TARGET Mruby::Mruby)
    add_library(Mruby::Mruby UNKNOWN IMPORTED)
    set_target_properties(Mruby::Mruby PROPERTIES
      IMPORTED_LOCATION "${MRUBY_LIBRARY}"
      IMPORTED_LINK_INTERFACE_LANGUAGES C
      INTERFACE_INCLUDE_DIRECTORIES "${_mruby_include_dirs}"
      INTERFACE_COMPILE_DEFINITIONS "${_mruby_definitions}"
      INTERFACE_LINK_LIBRARIES "${_mruby_link_libraries}")
  endif()
endif()

mark_as_advanced(MRUBY_CONFIG_EXECUTABLE MRUBY_INCLUDE_DIR MRUBY_LIBRARY)
