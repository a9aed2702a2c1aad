# CPack pre-build script: puts sieve's lintian overrides into the staged
# package when the staged sieve is a fixed-address (non-PIE) executable, the
# one thing they override. A position-independent sieve gets none, so that no
# override outlives its reason.

set(_root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(_binary "${_root}/${CPACK_SIEVE_BINARY}")
if(NOT EXISTS "${_binary}")
  message(FATAL_ERROR "the staged package lacks ${_binary}")
endif()

# The ELF header: magic, byte order (EI_DATA, 1 little, 2 big), and e_type
# at offset 16, 2 for a fixed-address executable (3 for a PIE).
file(READ "${_binary}" _header LIMIT 18 HEX)
string(SUBSTRING "${_header}" 0 8 _magic)
string(SUBSTRING "${_header}" 10 2 _byte_order)
string(SUBSTRING "${_header}" 32 4 _type)
if(NOT _magic STREQUAL "7f454c46")
  return()
endif()
if((_byte_order STREQUAL "01" AND _type STREQUAL "0200")
   OR (_byte_order STREQUAL "02" AND _type STREQUAL "0002"))
  # Not file(INSTALL): it would put DESTDIR, which cpack sets, in front.
  set(_overrides "${_root}/${CPACK_SIEVE_OVERRIDES_DIR}/${CPACK_PACKAGE_NAME}")
  get_filename_component(_dir "${_overrides}" DIRECTORY)
  file(MAKE_DIRECTORY "${_dir}")
  file(COPY_FILE "${CPACK_SIEVE_LINTIAN_OVERRIDES}" "${_overrides}")
  file(CHMOD "${_overrides}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
