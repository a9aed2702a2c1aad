# Packed relative relocations (DT_RELR) for a position-independent program:
# its thousands of relative relocations (one a pointer in its data: method
# tables, symbol tables) as a bitmap of a few KiB in place of 24 bytes each,
# which the loader reads in fewer pages at every start. GNU ld 2.38 and
# glibc 2.36 have them on x86-64; ld then marks the program as needing the
# C library's GLIBC_ABI_DT_RELR, so that an older one refuses to load it
# rather than leave its pointers unrelocated.
#
#   sieve_pack_relative_relocations(TARGET)
#
# The flag is used where a program linked with it runs here: a linker
# without it fails the link, a C library without it the run. A cross build
# without an emulator cannot run the check and goes without.

include(CheckSourceRuns)

function(sieve_pack_relative_relocations target)
  if(NOT DEFINED SIEVE_PACKED_RELOCATIONS)
    set(_runs OFF)
    # try_run would stop a cross build's configuration to ask for the result.
    if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
      set(CMAKE_REQUIRED_LINK_OPTIONS -Wl,-z,pack-relative-relocs)
      set(CMAKE_REQUIRED_QUIET ON)
      check_source_runs(C "static int value; int *volatile pointer = &value;
        int main(void) { return pointer != &value; }" SIEVE_PACKED_RELOCATIONS_RUN)
      set(_runs ${SIEVE_PACKED_RELOCATIONS_RUN})
    endif()
    set(SIEVE_PACKED_RELOCATIONS ${_runs} CACHE BOOL
      "Link sieve with packed relative relocations (found by a configure-time check)")
    mark_as_advanced(SIEVE_PACKED_RELOCATIONS)
    if(_runs)
      message(STATUS "sieve: packed relative relocations: yes")
    else()
      message(STATUS "sieve: packed relative relocations: no (the linker or the C library lacks "
        "them, or a cross build cannot run the check)")
    endif()
  endif()
  if(SIEVE_PACKED_RELOCATIONS)
    target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
  endif()
endfunction()
