# What sieve installs beside its binary: the man page, the change log (NEWS
# as it is) and the copyright file. All are written at configure time from
# configure dependencies, so `cmake --install` and cpack need no build step
# for them.

find_program(GZIP_EXECUTABLE gzip)
mark_as_advanced(GZIP_EXECUTABLE)
if(NOT GZIP_EXECUTABLE)
  message(FATAL_ERROR "sieve: gzip compresses the man page and the change log: install gzip")
endif()

set(_sieve_doc "${PROJECT_BINARY_DIR}/doc")
file(MAKE_DIRECTORY "${_sieve_doc}")

# Installs `input` into `destination` as `name`.gz, compressed as Debian has
# it: at most compression, and without gzip's name and time stamp, so that
# the same text gives the same bytes.
function(_sieve_install_gzipped input name destination)
  execute_process(COMMAND "${GZIP_EXECUTABLE}" -9 -n -c "${input}"
    OUTPUT_FILE "${_sieve_doc}/${name}.gz" COMMAND_ERROR_IS_FATAL ANY)
  install(FILES "${_sieve_doc}/${name}.gz" DESTINATION "${destination}")
endfunction()

configure_file(man/sieve.1 "${_sieve_doc}/sieve.1" @ONLY)
_sieve_install_gzipped("${_sieve_doc}/sieve.1" sieve.1 "${CMAKE_INSTALL_MANDIR}/man1")
_sieve_install_gzipped("${SIEVE_NEWS_FILE}" changelog "${CMAKE_INSTALL_DOCDIR}")

# sieve carries mruby in its binary, and mruby's licence asks for its notice
# to go with every copy: the copyright file is sieve's own licence followed by
# the licence file of the very mruby linked (SIEVE_MRUBY_LICENSE_FILE, set by
# TunedMruby or FindMruby), word for word, each part as it stands.
if(NOT SIEVE_MRUBY_LICENSE_FILE OR NOT EXISTS "${SIEVE_MRUBY_LICENSE_FILE}")
  message(FATAL_ERROR "sieve: the licence file of the mruby that sieve links is not known "
    "(SIEVE_MRUBY_LICENSE_FILE is '${SIEVE_MRUBY_LICENSE_FILE}'): configure with "
    "-DSIEVE_MRUBY_LICENSE_FILE=/path/to/that/mruby/LICENSE")
endif()
set(SIEVE_COPYRIGHT_PARTS
  "${PROJECT_SOURCE_DIR}/package/copyright" "${PROJECT_SOURCE_DIR}/LICENSE"
  "${PROJECT_SOURCE_DIR}/package/copyright-mruby" "${SIEVE_MRUBY_LICENSE_FILE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SIEVE_COPYRIGHT_PARTS})
set(_sieve_copyright "")
foreach(part IN LISTS SIEVE_COPYRIGHT_PARTS)
  file(READ "${part}" _sieve_part)
  string(APPEND _sieve_copyright "${_sieve_part}")
endforeach()
file(WRITE "${_sieve_doc}/copyright" "${_sieve_copyright}")
install(FILES "${_sieve_doc}/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
