# Cross-builds sieve for Debian arm64 with Debian's cross compilers; what is
# built runs under qemu-user (debian-cross.cmake):
#   cmake -S . -B build --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
# Debian packages: gcc-aarch64-linux-gnu g++-aarch64-linux-gnu qemu-user-static
set(SIEVE_TARGET_TRIPLET aarch64-linux-gnu)
set(SIEVE_TARGET_PROCESSOR aarch64)
set(SIEVE_TARGET_QEMU aarch64)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
