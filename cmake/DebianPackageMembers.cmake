# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS).
# cpack gives the members of a .deb (debian-binary, control.tar.*,
# data.tar.*) the modes of its temporary files, which follow the umask: each
# .deb is archived again, its members in their order, by ar in its
# deterministic mode (mode 0644, no owner, no time), so that the package's
# bytes are the same whatever the umask. CPACK_SIEVE_AR: the archiver.
foreach(_deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT _deb MATCHES "\\.deb$")
    continue()
  endif()
  set(_members "${_deb}.members")
  file(REMOVE_RECURSE "${_members}")
  file(MAKE_DIRECTORY "${_members}")
  execute_process(COMMAND "${CPACK_SIEVE_AR}" t "${_deb}"
    OUTPUT_VARIABLE _names OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" _names "${_names}")
  execute_process(COMMAND "${CPACK_SIEVE_AR}" x "${_deb}"
    WORKING_DIRECTORY "${_members}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${_deb}")
  execute_process(COMMAND "${CPACK_SIEVE_AR}" qcD "${_deb}" ${_names}
    WORKING_DIRECTORY "${_members}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${_members}")
endforeach()
