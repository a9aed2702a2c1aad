# What `cmake --install` and cpack leave is the same whoever runs them, and
# with whatever umask. Included after the last install().

# Files get their modes from install(): 0755 for the program, 0644 for the
# rest. The directories that an installation makes get the umask's (CMake
# asks mkdir for the mode): 077 would leave /usr/share/doc/sieve unreadable
# to users, and the package's bytes would depend on it. So every directory
# on the way to an installed file, below DESTDIR or else the prefix, is made
# readable to all; no mode is taken away.
install(CODE [[
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
set(_sieve_top "$ENV{DESTDIR}")
if(_sieve_top STREQUAL "")
  get_filename_component(_sieve_top "${CMAKE_INSTALL_PREFIX}" DIRECTORY)
endif()
set(_sieve_dirs "")
foreach(_sieve_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  get_filename_component(_sieve_dir "$ENV{DESTDIR}${_sieve_file}" DIRECTORY)
  while(TRUE)
    cmake_path(IS_PREFIX _sieve_top "${_sieve_dir}" NORMALIZE _sieve_below)
    list(FIND _sieve_dirs "${_sieve_dir}" _sieve_seen)
    if(NOT _sieve_below OR _sieve_dir STREQUAL _sieve_top OR _sieve_seen GREATER -1)
      break()
    endif()
    list(APPEND _sieve_dirs "${_sieve_dir}")
    get_filename_component(_sieve_dir "${_sieve_dir}" DIRECTORY)
  endwhile()
endforeach()
if(_sieve_dirs)
  execute_process(COMMAND chmod go+rx ${_sieve_dirs} COMMAND_ERROR_IS_FATAL ANY)
endif()
cmake_policy(POP)
]])

# Every installation writes install_manifest.txt into the build directory.
# One made by `sudo cmake --install` would be root's, and the user's next
# installation or cpack could not write it: root makes it the build
# directory owner's beforehand, and writing it keeps that owner.
install(CODE "set(_sieve_binary_dir [==[${PROJECT_BINARY_DIR}]==])")
install(CODE [[
if(NOT CMAKE_INSTALL_COMPONENT)
  set(_sieve_manifest "${_sieve_binary_dir}/install_manifest.txt")
  if(NOT EXISTS "${_sieve_manifest}")
    file(TOUCH "${_sieve_manifest}")
  endif()
  execute_process(COMMAND chown "--reference=${_sieve_binary_dir}" "${_sieve_manifest}"
    OUTPUT_QUIET ERROR_QUIET)
endif()
]])
