# Fails unless PROGRAM needs no shared library beyond the C runtime.
#   cmake -DREADELF=... -DPROGRAM=... -P shared_libraries.cmake
execute_process(COMMAND "${READELF}" --dynamic "${PROGRAM}"
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
set(unexpected "")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE "Shared library: \\[(.+)\\]" "\\1" library "${entry}")
  message(STATUS "needs ${library}")
  if(NOT library MATCHES "^(libc\\.so\\.6|libm\\.so\\.6|ld-linux-x86-64\\.so\\.2|ld-linux[-a-z0-9_.]*\\.so\\.[0-9]+)$")
    list(APPEND unexpected "${library}")
  endif()
endforeach()
if(unexpected)
  message(FATAL_ERROR "${PROGRAM} needs shared libraries beyond the C runtime: ${unexpected}")
endif()
