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

# Runs on every build, and rewrites the file only when it changes: the tuned
# mruby's licence file is one of its build outputs, made after configuring.
add_custom_target(sieve_copyright ALL
  COMMAND "${CMAKE_COMMAND}"
    "-DPROJECT_PART=${PROJECT_SOURCE_DIR}/package/copyright"
    "-DMRUBY_LICENSE=${SIEVE_MRUBY_LICENSE_FILE}"
    "-DMRUBY_FILES=${_copyright_mruby_files}"
    "-DOUTPUT=${PROJECT_BINARY_DIR}/doc/copyright"
    -P "${CMAKE_CURRENT_LIST_DIR}/write-copyright.cmake"
  BYPRODUCTS "${PROJECT_BINARY_DIR}/doc/copyright"
  COMMENT "Writing the copyright file"
  VERBATIM)
# After mruby is built: the host library links it.
add_dependencies(sieve_copyright sieve_host)
add_dependencies(sieve sieve_copyright)
install(FILES "${PROJECT_BINARY_DIR}/doc/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
