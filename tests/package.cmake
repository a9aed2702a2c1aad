# Builds the Debian package and checks it as a packager would: lintian finds
# no error and no warning beyond an override that states its reason; the
# package, unpacked with dpkg -x, and the tree `cmake --install` makes both
# carry sieve, its man page of this version, a change log of this version
# and a copyright file with mruby's notice; the installed sieve runs.
#
#   cmake -DCPACK=... -DCMAKE=... -DLINTIAN=... -DGZIP=... -DBUILD_DIR=...
#         -DSCRATCH=... -DEXPECTED=... -DVERSION=... -DMRUBY_LICENSE=...
#         -P package.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/root")

execute_process(
  COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${SCRATCH}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()
file(GLOB package "${SCRATCH}/*.deb")
list(LENGTH package count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${SCRATCH}, found: ${package}")
endif()

set(failures "")
macro(fail)
  string(JOIN "" _message ${ARGN})
  string(APPEND failures "${_message}\n")
endmacro()

# Lintian, with the overrides shown: errors and warnings are failures, and
# every override the package uses must say why. (With the overrides shown,
# --fail-on would count the overridden tags too: the tags are read instead.)
execute_process(COMMAND "${LINTIAN}" --show-overrides --fail-on none "${package}"
  RESULT_VARIABLE lintian_status OUTPUT_VARIABLE lintian_output ERROR_VARIABLE lintian_errors)
message(STATUS "lintian:\n${lintian_output}")
if(NOT lintian_status EQUAL 0)
  message(FATAL_ERROR "lintian failed (exit ${lintian_status}):\n${lintian_errors}")
endif()
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" complaints "${lintian_output}")
if(complaints)
  string(REPLACE ";" "" complaints "${complaints}")
  string(REGEX REPLACE "^\n" "" complaints "${complaints}")
  fail("lintian finds:\n${complaints}")
endif()

execute_process(COMMAND dpkg -x "${package}" "${SCRATCH}/root" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg -x failed on ${package}")
endif()

set(overrides "${SCRATCH}/root/usr/share/lintian/overrides/sieve")
if(lintian_output MATCHES "(^|\n)O: ")
  if(NOT EXISTS "${overrides}")
    fail("lintian shows overrides, but the package has no ${overrides}")
  else()
    # Each override comes after a comment giving its reason.
    file(STRINGS "${overrides}" lines)
    set(reason "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^#[ \t]*(.*)$")
        string(APPEND reason "${CMAKE_MATCH_1} ")
      elseif(line MATCHES "^[ \t]*$")
        set(reason "")
      else()
        if(reason STREQUAL "" OR reason MATCHES "FILL IN")
          fail("the lintian override '${line}' (package/lintian-overrides) "
            "states no reason: '${reason}'")
        endif()
        set(reason "")
      endif()
    endforeach()
  endif()
endif()

execute_process(COMMAND dpkg-deb --field "${package}" Depends OUTPUT_VARIABLE depends)
if(NOT depends MATCHES "^libc6 ")
  fail("the package should depend on the C library (dpkg-shlibdeps and file), "
    "it says Depends: '${depends}'")
endif()

execute_process(COMMAND "${SCRATCH}/root/usr/bin/sieve"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "${EXPECTED}\n" OR NOT err STREQUAL "")
  fail("the installed sieve exited ${status}, printed '${out}', said '${err}'")
endif()

execute_process(COMMAND "${CMAKE}" --install "${BUILD_DIR}" --prefix "${SCRATCH}/install"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

# What mruby's own file says, as the copyright file must carry it: its
# copyright lines, and the permission notice word for word (with the
# indentation and " ." lines of Debian's format taken out).
function(permission_notice text out)
  string(REGEX REPLACE "\n \\.?" "\n" text "${text}")
  string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
  string(REGEX MATCH "Permission is hereby granted.* DEALINGS IN THE SOFTWARE\\." notice "${text}")
  set(${out} "${notice}" PARENT_SCOPE)
endfunction()
file(READ "${MRUBY_LICENSE}" mruby_text)
permission_notice("${mruby_text}" mruby_notice)
if(mruby_notice STREQUAL "")
  message(FATAL_ERROR "no permission notice in mruby's licence file ${MRUBY_LICENSE}")
endif()
string(REGEX MATCHALL "(^|\n)Copyright[^\n]*" lines "${mruby_text}")
set(mruby_holders "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n?Copyright: " "" line "${line}")
  string(STRIP "${line}" line)
  list(APPEND mruby_holders "${line}")
endforeach()

foreach(tree IN ITEMS "${SCRATCH}/root/usr" "${SCRATCH}/install")
  foreach(path IN ITEMS bin/sieve share/man/man1/sieve.1.gz
                        share/doc/sieve/copyright share/doc/sieve/changelog.gz)
    if(NOT EXISTS "${tree}/${path}")
      fail("${tree} lacks ${path}")
    endif()
  endforeach()

  set(copyright "${tree}/share/doc/sieve/copyright")
  if(EXISTS "${copyright}")
    file(READ "${copyright}" text)
    if(NOT text MATCHES "^Format: https://www\\.debian\\.org/doc/packaging-manuals/copyright-format/1\\.0/\n")
      fail("${copyright} is not in Debian's machine-readable format")
    endif()
    permission_notice("${text}" notice)
    if(NOT notice STREQUAL mruby_notice)
      fail("${copyright} lacks mruby's permission notice")
    endif()
    foreach(holder IN LISTS mruby_holders)
      string(FIND "${text}" "\nCopyright: ${holder}\n" found)
      if(found EQUAL -1)
        fail("${copyright} lacks mruby's copyright line '${holder}'")
      endif()
    endforeach()
  endif()

  set(changelog "${tree}/share/doc/sieve/changelog.gz")
  if(EXISTS "${changelog}")
    execute_process(COMMAND "${GZIP}" -dc "${changelog}" OUTPUT_VARIABLE text RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT text MATCHES "^sieve \\(${VERSION}\\) [^\n]*\n\n  \\* "
       OR NOT text MATCHES "\n -- [^\n]+ <[^\n]+>  [A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9]+ [0-9:]+ [+-][0-9]+\n$")
      fail("${changelog} is no Debian change log whose last entry is ${VERSION}:\n${text}")
    endif()
  endif()

  set(man "${tree}/share/man/man1/sieve.1.gz")
  if(EXISTS "${man}")
    execute_process(COMMAND "${GZIP}" -dc "${man}" OUTPUT_VARIABLE text)
    if(NOT text MATCHES "^\\.TH SIEVE 1 \"[0-9-]+\" \"sieve ${VERSION}\"")
      string(REGEX MATCH "^[^\n]*" heading "${text}")
      fail("the man page's heading does not name sieve ${VERSION}: ${heading}")
    endif()
  endif()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
