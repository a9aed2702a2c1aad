# `cmake -P BUILD/uninstall.cmake` removes what `cmake --install BUILD`
# installed (cmake/remove-installed.cmake says how). install_manifest.txt
# cannot tell: cpack and the package test install too, elsewhere, and each
# writes it anew.
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/uninstall.cmake" @ONLY CONTENT [[
# Removes what `cmake --install` of this build directory installed under
# PREFIX (cmake -DPREFIX=DIR -P ... for another --prefix).
set(BUILD_DIR [==[@PROJECT_BINARY_DIR@]==])
if(NOT DEFINED PREFIX)
  set(PREFIX [==[@CMAKE_INSTALL_PREFIX@]==])
endif()
include([==[@PROJECT_SOURCE_DIR@/cmake/remove-installed.cmake]==])
]])
