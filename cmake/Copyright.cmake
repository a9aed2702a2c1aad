# share/doc/sieve/copyright: the project's own part (package/copyright), then
# mruby's copyright and licence from the very mruby that sieve links, as
# SIEVE_MRUBY_LICENSE_FILE names it (set by FindMruby or TunedMruby). sieve
# carries mruby in its binary, and mruby's licence asks for its notice to go
# with every copy.

if(NOT SIEVE_MRUBY_LICENSE_FILE)
  message(FATAL_ERROR "sieve: the licence file of the mruby that sieve links is not known "
    "(SIEVE_MRUBY_LICENSE_FILE): configure with "
    "-DSIEVE_MRUBY_LICENSE_FILE=/path/to/that/mruby/LICENSE")
endif()

# Where the mruby paragraphs put mruby's files, apart from sieve's own.
if(Mruby_VERSION)
  set(_copyright_mruby_files "mruby-${Mruby_VERSION}/")
else()
  set(_copyright_mruby_files "mruby-*/")
endif()

# Written at build time: the tuned mruby's licence file is one of its build
# outputs, made after configuring, and a dependency of this one.
add_custom_command(
  OUTPUT "${PROJECT_BINARY_DIR}/doc/copyright"
  COMMAND "${CMAKE_COMMAND}"
    "-DPROJECT_PART=${PROJECT_SOURCE_DIR}/package/copyright"
    "-DMRUBY_LICENSE=${SIEVE_MRUBY_LICENSE_FILE}"
    "-DMRUBY_FILES=${_copyright_mruby_files}"
    "-DOUTPUT=${PROJECT_BINARY_DIR}/doc/copyright"
    -P "${CMAKE_CURRENT_LIST_DIR}/write-copyright.cmake"
  DEPENDS
    "${PROJECT_SOURCE_DIR}/package/copyright"
    "${SIEVE_MRUBY_LICENSE_FILE}"
    "${CMAKE_CURRENT_LIST_DIR}/write-copyright.cmake"
  COMMENT "Writing the copyright file"
  VERBATIM)
add_custom_target(sieve_copyright ALL DEPENDS "${PROJECT_BINARY_DIR}/doc/copyright")
add_dependencies(sieve sieve_copyright)
install(FILES "${PROJECT_BINARY_DIR}/doc/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
