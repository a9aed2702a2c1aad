# cpack -G DEB: a Debian package of what `cmake --install` installs (sieve,
# its man page, copyright file and change log).

set(CPACK_PACKAGE_NAME sieve)
set(CPACK_PACKAGE_VENDOR "sieve developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The extended description, one line of the control file each (under 80
# columns with the space that cpack puts before it).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
sieve runs a short Ruby program that it carries as source text, in an
mruby interpreter linked into the binary. The program sifts every prime
not above 10000 and writes one line of 100 bytes to standard output: the
first ten and the last ten primes. Arguments are ignored, and no input,
file or environment variable is read. When anything fails (a script
error, memory running out, a lost write), sieve says so in one line on
standard error and exits 1.]])
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SIEVE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)

# dpkg-dev: dpkg-shlibdeps states the package's dependencies, and
# dpkg-parsechangelog reads the release's time from NEWS, the one time stamp
# that every file in the package gets, so that the same sources give the
# same package. cpack finds the binaries to look at with `file`.
find_program(DPKG_SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
find_program(DPKG_PARSECHANGELOG_EXECUTABLE dpkg-parsechangelog)
find_program(FILE_EXECUTABLE file)
mark_as_advanced(DPKG_SHLIBDEPS_EXECUTABLE DPKG_PARSECHANGELOG_EXECUTABLE FILE_EXECUTABLE)
if(DPKG_SHLIBDEPS_EXECUTABLE AND FILE_EXECUTABLE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(DPKG_SHLIBDEPS_EXECUTABLE)
  message(WARNING "sieve: the Debian package's dependencies need `file` "
    "(apt-get install file); without it the package states none")
endif()
if(DPKG_PARSECHANGELOG_EXECUTABLE)
  execute_process(
    COMMAND "${DPKG_PARSECHANGELOG_EXECUTABLE}" -l "${SIEVE_NEWS_FILE}" -S Timestamp
    OUTPUT_VARIABLE _sieve_release_time OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  # A SOURCE_DATE_EPOCH that the one running cpack sets comes first.
  # cpack reads the names of the files it packs in the locale's encoding:
  # without a UTF-8 one (a minimal root shell has no locale), it cannot
  # read a build path that is not ASCII.
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake" @ONLY CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @_sieve_release_time@)
endif()
set(_sieve_ctype "$ENV{LC_ALL}")
foreach(_sieve_variable IN ITEMS LC_CTYPE LANG)
  if(_sieve_ctype STREQUAL "")
    set(_sieve_ctype "$ENV{${_sieve_variable}}")
  endif()
endforeach()
if(NOT _sieve_ctype MATCHES "[Uu][Tt][Ff]-?8")
  set(ENV{LC_ALL} C.UTF-8)
endif()
]])
  set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake")
endif()

# A cross build's package is of the target's architecture (DebianTarget.cmake),
# and dpkg-shlibdeps finds the C library it links in the cross one's directory
# (the toolchain's): its shlibs name the target's libc6, architecture and all.
if(SIEVE_DEBIAN_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${SIEVE_DEBIAN_ARCH}")
endif()
if(SIEVE_TARGET_LIBC_DIR)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${SIEVE_TARGET_LIBC_DIR}/lib")
endif()

# A fixed-address sieve, which lintian would flag, is a choice of the build
# (package/lintian-overrides says why); the override goes only with it.
if(SIEVE_MRUBY_KIND STREQUAL "tuned" AND NOT SIEVE_MRUBY_PIE)
  install(FILES "${PROJECT_SOURCE_DIR}/package/lintian-overrides"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides" RENAME sieve)
endif()

# The .deb's own members, written again with modes of their own
# (DebianPackageMembers.cmake).
set(CPACK_SIEVE_AR "${CMAKE_AR}")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/DebianPackageMembers.cmake")

# `--target package` makes the Debian package alone (elsewhere a tarball),
# and `--target package_source` a tarball of the sources, without the
# repository and any build directory inside the checkout (.gitignore's
# build*/ and this one).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_SOURCE_GENERATOR TGZ)
# The values as they are, whatever the build path holds.
set(CPACK_VERBATIM_VARIABLES ON)
# Paths as regular expressions: their special characters escaped.
foreach(_sieve_dir IN ITEMS PROJECT_SOURCE_DIR PROJECT_BINARY_DIR)
  string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" _sieve_${_sieve_dir} "${${_sieve_dir}}")
endforeach()
set(CPACK_SOURCE_IGNORE_FILES
  "^${_sieve_PROJECT_SOURCE_DIR}/\\.git(/|$)"
  "^${_sieve_PROJECT_SOURCE_DIR}/build[^/]*/"
  "^${_sieve_PROJECT_BINARY_DIR}/")

include(CPack)
