# The part the Debian cross toolchain files share. The including file sets
#   SIEVE_TARGET_TRIPLET   the GNU triplet of Debian's cross compilers
#   SIEVE_TARGET_PROCESSOR CMAKE_SYSTEM_PROCESSOR of the target
#   SIEVE_TARGET_QEMU      the qemu-user name of the target's processor
# and the packages it needs on a comment line of its own ("# Debian
# packages:"), which scripts/test installs.
#
# Debian's cross GCC by default; clang (CC=clang CXX=clang++ in the
# environment) for the same target, which CMake and the tuned mruby pass on
# with --target. What is built runs under qemu-user: the tests, and the tuned
# mruby's training run. The target's own packages (GoogleTest, Debian's mruby)
# come from a target root that the build fills (cmake/TargetRoot.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${SIEVE_TARGET_PROCESSOR})
set(CMAKE_LIBRARY_ARCHITECTURE ${SIEVE_TARGET_TRIPLET})

if("$ENV{CC}" MATCHES "clang")
  set(CMAKE_C_COMPILER "$ENV{CC}")
  set(CMAKE_CXX_COMPILER "$ENV{CXX}")
  set(CMAKE_C_COMPILER_TARGET ${SIEVE_TARGET_TRIPLET})
  set(CMAKE_CXX_COMPILER_TARGET ${SIEVE_TARGET_TRIPLET})
else()
  set(CMAKE_C_COMPILER ${SIEVE_TARGET_TRIPLET}-gcc)
  set(CMAKE_CXX_COMPILER ${SIEVE_TARGET_TRIPLET}-g++)
endif()

# Where the cross C library lives; the emulator loads the target's shared
# libraries from there.
set(SIEVE_TARGET_LIBC_DIR /usr/${SIEVE_TARGET_TRIPLET})
find_program(SIEVE_QEMU_EXECUTABLE qemu-${SIEVE_TARGET_QEMU}-static qemu-${SIEVE_TARGET_QEMU}
  DOC "qemu-user for ${SIEVE_TARGET_TRIPLET}")
if(SIEVE_QEMU_EXECUTABLE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${SIEVE_QEMU_EXECUTABLE};-L;${SIEVE_TARGET_LIBC_DIR}")
endif()

# Libraries and headers of the target only; programs of the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH "${SIEVE_TARGET_LIBC_DIR}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
