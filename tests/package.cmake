# Builds the Debian package and checks it as a packager would: lintian finds
# no error, no warning and no stale override, and each override states its
# reason; the package, unpacked with dpkg -x, and the tree `cmake --install`
# makes both carry sieve, its man page of this version, NEWS as the change
# log and the copyright file put together from its parts (sieve's licence,
# then mruby's own licence file), word for word; the control file names
# sieve, VERSION and ARCH (this machine's when empty) and depends on the C
# library; the installed sieve runs (under
# EMULATOR, when given). Both are made with umask 077, as root's and
# packagers' often is: their modes are still 0755 and 0644, and the package
# is byte for byte the one made with umask 022. Last, BUILD_DIR/uninstall.cmake
# removes what `cmake --install` installed.
#
#   cmake -DCPACK=... -DCMAKE=... -DLINTIAN=... -DGZIP=... -DBUILD_DIR=...
#         -DSCRATCH=... -DEXPECTED=... -DVERSION=... -DCOPYRIGHT_PARTS=...
#         [-DARCH=...] [-DEMULATOR=...] -P package.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/root")

# Runs the command given after UMASK with that umask.
function(with_umask umask)
  execute_process(COMMAND sh -c "umask ${umask} && exec \"$@\"" sh ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    list(GET ARGN 0 command)
    message(FATAL_ERROR "${command} failed (umask ${umask}):\n${output}")
  endif()
endfunction()

# The one package in DIRECTORY, made by cpack with UMASK, in `out`.
function(make_package out directory umask)
  with_umask(${umask} "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${directory}")
  file(GLOB found "${directory}/*.deb")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${directory}, found: ${found}")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

make_package(package "${SCRATCH}" 077)
make_package(package_022 "${SCRATCH}/umask-022" 022)

set(failures "")
macro(fail)
  string(JOIN "" _message ${ARGN})
  string(APPEND failures "${_message}\n")
endmacro()

file(SHA256 "${package}" sum)
file(SHA256 "${package_022}" sum_022)
if(NOT sum STREQUAL sum_022)
  fail("the package made with umask 077 differs from the one made with umask 022")
endif()
execute_process(COMMAND dpkg-deb --contents "${package}" OUTPUT_VARIABLE contents)
string(REGEX MATCHALL "[^\n]+" contents "${contents}")
foreach(line IN LISTS contents)
  if(NOT line MATCHES "^(drwxr-xr-x|-rwxr-xr-x|-rw-r--r--) root/root ")
    fail("the package holds a file or directory whose mode or owner is not Debian's: ${line}")
  endif()
endforeach()

# Lintian, with the overrides shown: errors and warnings are failures, and
# so is an override that no longer matches a tag (an info tag, hence
# --display-info). With the overrides shown, --fail-on would count the
# overridden tags too: the tags are read instead. Its temporary files go
# into a directory of its own, removed after it: bookworm's lintian leaves
# one (mldbm-elf-*) at each run. That directory is not under SCRATCH: with
# a non-ASCII letter in its path, lintian cannot open what it unpacks there.
set(tmp_base "$ENV{TMPDIR}")
if(tmp_base STREQUAL "")
  set(tmp_base /tmp)
endif()
execute_process(COMMAND mktemp -d "${tmp_base}/sieve-lintian.XXXXXX"
  OUTPUT_VARIABLE lintian_tmp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND "${CMAKE}" -E env "TMPDIR=${lintian_tmp}"
    "${LINTIAN}" --display-info --show-overrides --fail-on none "${package}"
  RESULT_VARIABLE lintian_status OUTPUT_VARIABLE lintian_output ERROR_VARIABLE lintian_errors)
file(REMOVE_RECURSE "${lintian_tmp}")
message(STATUS "lintian:\n${lintian_output}")
if(NOT lintian_status EQUAL 0)
  message(FATAL_ERROR "lintian failed (exit ${lintian_status}):\n${lintian_errors}")
endif()
string(REGEX MATCHALL "(^|\n)([EW]: |[^\n]* (unused|mismatched)-override )[^\n]*"
  complaints "${lintian_output}")
if(complaints)
  string(REPLACE ";" "" complaints "${complaints}")
  string(REGEX REPLACE "^\n" "" complaints "${complaints}")
  fail("lintian finds:\n${complaints}")
endif()

execute_process(COMMAND dpkg -x "${package}" "${SCRATCH}/root" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg -x failed on ${package}")
endif()

# Each override comes right after a comment that gives its reason.
set(overrides "${SCRATCH}/root/usr/share/lintian/overrides/sieve")
if(EXISTS "${overrides}")
  file(STRINGS "${overrides}" lines)
  set(reason "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#")
      set(reason "${line}")
    elseif(line MATCHES "^[ \t]*$")
      set(reason "")
    elseif(reason STREQUAL "")
      fail("the lintian override '${line}' (package/lintian-overrides) states no reason")
    else()
      set(reason "")
    endif()
  endforeach()
endif()

if(NOT ARCH)
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE ARCH
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
foreach(field_value IN ITEMS "Package=sieve" "Version=${VERSION}" "Architecture=${ARCH}")
  string(REPLACE "=" ";" field_value "${field_value}")
  list(GET field_value 0 field)
  list(GET field_value 1 expected)
  execute_process(COMMAND dpkg-deb --field "${package}" ${field} OUTPUT_VARIABLE value
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT value STREQUAL expected)
    fail("the package should say ${field}: ${expected}, it says '${value}'")
  endif()
endforeach()
execute_process(COMMAND dpkg-deb --field "${package}" Depends OUTPUT_VARIABLE depends)
# A cross build's C library names its architecture (libc6:arm64).
if(NOT depends MATCHES "^libc6(:${ARCH})? ")
  fail("the package should depend on the C library (dpkg-shlibdeps and file), "
    "it says Depends: '${depends}'")
endif()

execute_process(COMMAND ${EMULATOR} "${SCRATCH}/root/usr/bin/sieve"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "${EXPECTED}\n" OR NOT err STREQUAL "")
  fail("the installed sieve exited ${status}, printed '${out}', said '${err}'")
endif()

with_umask(077 "${CMAKE}" --install "${BUILD_DIR}" --prefix "${SCRATCH}/install")
execute_process(COMMAND find "${SCRATCH}/install" ( -type d ! -perm 0755 ) -o
                             ( -type f ! -perm 0644 ! -perm 0755 )
  OUTPUT_VARIABLE modes)
if(NOT modes STREQUAL "")
  fail("`cmake --install` with umask 077 leaves modes other than 0755 and 0644:\n${modes}")
endif()

get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(expected_copyright "")
foreach(part IN LISTS COPYRIGHT_PARTS)
  file(READ "${part}" text)
  string(APPEND expected_copyright "${text}")
endforeach()
file(READ "${source}/NEWS" news)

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
    if(NOT text STREQUAL expected_copyright)
      fail("${copyright} is not its parts put together: ${COPYRIGHT_PARTS}")
    endif()
  endif()

  set(changelog "${tree}/share/doc/sieve/changelog.gz")
  if(EXISTS "${changelog}")
    execute_process(COMMAND "${GZIP}" -dc "${changelog}" OUTPUT_VARIABLE text RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT text STREQUAL news)
      fail("${changelog} is not NEWS:\n${text}")
    endif()
  endif()

  set(man "${tree}/share/man/man1/sieve.1.gz")
  if(EXISTS "${man}")
    execute_process(COMMAND "${GZIP}" -dc "${man}" OUTPUT_VARIABLE text)
    if(NOT text MATCHES "^\\.TH SIEVE 1 \"[^\"]+\" \"sieve ${VERSION}\"")
      string(REGEX MATCH "^[^\n]*" heading "${text}")
      fail("the man page's heading does not name sieve ${VERSION}: ${heading}")
    endif()
  endif()
endforeach()

# BUILD_DIR/uninstall.cmake takes away again what `cmake --install` put
# there, sieve's own directory share/doc/sieve with it.
execute_process(COMMAND "${CMAKE}" "-DPREFIX=${SCRATCH}/install" -P "${BUILD_DIR}/uninstall.cmake"
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
file(GLOB_RECURSE left "${SCRATCH}/install/*")
if(NOT result EQUAL 0)
  fail("uninstall.cmake failed (exit ${result}):\n${errors}")
elseif(left OR EXISTS "${SCRATCH}/install/share/doc/sieve")
  list(JOIN left ", " left)
  fail("uninstall.cmake leaves in ${SCRATCH}/install: share/doc/sieve or the files ${left}")
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
