# Included before project(). CMake looks for a compiler's archiver and
# ranlib (clang's: LLVM's, of its own version) only when it first meets the
# compiler in a build directory, and writes its rules for link-time
# optimisation with whatever it found. A build directory configured before
# they were installed would keep the NOTFOUND for good: its compilers are
# identified again instead, which finds them now.
foreach(_lang IN ITEMS C CXX)
  if(CMAKE_${_lang}_COMPILER_AR MATCHES "-NOTFOUND$" OR CMAKE_${_lang}_COMPILER_RANLIB MATCHES "-NOTFOUND$")
    unset(CMAKE_${_lang}_COMPILER_AR CACHE)
    unset(CMAKE_${_lang}_COMPILER_RANLIB CACHE)
    file(REMOVE "${CMAKE_BINARY_DIR}/CMakeFiles/${CMAKE_VERSION}/CMake${_lang}Compiler.cmake")
  endif()
endforeach()
