# Cross-builds sieve for Debian armhf with Debian's cross compilers; what is
# built runs under qemu-user (debian-cross.cmake):
#   cmake -S . -B build --toolchain cmake/toolchains/arm-linux-gnueabihf.cmake
# Debian packages: gcc-arm-linux-gnueabihf g++-arm-linux-gnueabihf qemu-user-static
set(SIEVE_TARGET_TRIPLET arm-linux-gnueabihf)
set(SIEVE_TARGET_PROCESSOR arm)
set(SIEVE_TARGET_QEMU arm)
# 64-bit file offsets for the tuned mruby: under qemu-user on a 64-bit
# kernel, a directory's 32-bit readdir fails with EOVERFLOW without them.
set(SIEVE_TARGET_MRUBY_DEFINES _FILE_OFFSET_BITS=64)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
