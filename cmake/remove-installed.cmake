# Removes from PREFIX what `cmake --install BUILD_DIR --prefix PREFIX`
# installs: the files that installing the build into a scratch DESTDIR
# makes, then those of their directories that are left empty and are
# sieve's own (named sieve, as share/doc/sieve). Directories it shares with
# others stay, and so does what a Debian package of sieve installed.
#
#   cmake -DBUILD_DIR=... -DPREFIX=... -P remove-installed.cmake
#   (BUILD_DIR/uninstall.cmake sets both)
cmake_minimum_required(VERSION 3.25)

set(stage "${BUILD_DIR}/uninstall-stage")
file(REMOVE_RECURSE "${stage}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
    "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  file(REMOVE_RECURSE "${stage}")
  message(FATAL_ERROR "uninstall: the list of installed files could not be made (`cmake "
    "--install` into a scratch directory failed):\n${errors}")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${stage}/*")
file(REMOVE_RECURSE "${stage}")

set(removed OFF)
foreach(file IN LISTS staged)
  string(LENGTH "${stage}" length)
  string(SUBSTRING "${file}" ${length} -1 installed)
  if(EXISTS "${installed}" OR IS_SYMLINK "${installed}")
    file(REMOVE "${installed}")
    message(STATUS "Removed ${installed}")
    set(removed ON)
  endif()
  get_filename_component(directory "${installed}" DIRECTORY)
  get_filename_component(name "${directory}" NAME)
  if(name STREQUAL "sieve" AND IS_DIRECTORY "${directory}")
    # rmdir leaves a directory that is not empty.
    execute_process(COMMAND rmdir "${directory}" OUTPUT_QUIET ERROR_QUIET)
  endif()
endforeach()
if(NOT removed)
  message(STATUS "Nothing of sieve installed under ${PREFIX}")
endif()
