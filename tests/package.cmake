# Builds the Debian package, unpacks it into a scratch root with dpkg -x
# and runs the installed sieve once.
#   cmake -DCPACK=... -DBUILD_DIR=... -DSCRATCH=... -DEXPECTED=... -P package.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/root")

execute_process(
  COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${SCRATCH}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()
file(GLOB packages "${SCRATCH}/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${SCRATCH}, found: ${packages}")
endif()

execute_process(COMMAND dpkg -x "${packages}" "${SCRATCH}/root" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg -x failed on ${packages}")
endif()
execute_process(COMMAND dpkg-deb --field "${packages}" Package Depends
  OUTPUT_VARIABLE fields)
message(STATUS "package fields:\n${fields}")

foreach(path IN ITEMS usr/bin/sieve usr/share/man/man1/sieve.1.gz)
  if(NOT EXISTS "${SCRATCH}/root/${path}")
    message(FATAL_ERROR "the package lacks /${path}")
  endif()
endforeach()

execute_process(COMMAND "${SCRATCH}/root/usr/bin/sieve"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "${EXPECTED}\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "the installed sieve exited ${status}, printed '${out}', said '${err}'")
endif()
