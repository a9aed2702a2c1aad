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

find_program(DPKG_SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
find_program(FILE_EXECUTABLE file)
mark_as_advanced(DPKG_SHLIBDEPS_EXECUTABLE FILE_EXECUTABLE)
if(DPKG_SHLIBDEPS_EXECUTABLE AND FILE_EXECUTABLE)
  # Depends: on the C runtime that sieve still links dynamically. cpack
  # finds the binaries to look at with `file`.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(DPKG_SHLIBDEPS_EXECUTABLE)
  message(WARNING "sieve: the Debian package's dependencies need `file` "
    "(apt-get install file); without it the package states none")
endif()

# Lintian's overrides, with the reasons for them, go into the package with
# the binary that needs them: decided on the staged binary itself.
set(CPACK_SIEVE_LINTIAN_OVERRIDES "${PROJECT_SOURCE_DIR}/package/lintian-overrides")
set(CPACK_SIEVE_BINARY "${CMAKE_INSTALL_BINDIR}/sieve")
set(CPACK_SIEVE_OVERRIDES_DIR "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/stage-lintian-overrides.cmake")

include(CPack)
