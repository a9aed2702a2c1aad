# Fails unless PROGRAM carries the hardening that the build asked for:
# relocations read-only and bound at start-up, the stack protector, and,
# with FORTIFIED, fortified C library calls; with PIE ON a position-independent
# executable, with OFF a fixed-address one; with CET_PROBE, that program (the
# same objects linked without the C library's start files) marked for x86's
# IBT and SHSTK.
#   cmake -DREADELF=... -DPROGRAM=... -DFORTIFIED=ON|OFF [-DPIE=ON|OFF]
#         [-DCET_PROBE=...] -P hardening.cmake
function(readelf out)
  if(NOT DEFINED file)
    set(file "${PROGRAM}")
  endif()
  execute_process(COMMAND "${READELF}" -W ${ARGN} "${file}"
    OUTPUT_VARIABLE text RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "readelf ${ARGN} failed on ${file}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

readelf(header --file-header)
readelf(segments --program-headers)
readelf(dynamic --dynamic)
readelf(symbols --dyn-syms)

set(missing "")
if(NOT segments MATCHES "GNU_RELRO")
  list(APPEND missing "read-only relocations (-z relro)")
endif()
# ld writes BIND_NOW as an entry of its own or among the flags.
if(NOT dynamic MATCHES "\\(BIND_NOW\\)|\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]*NOW")
  list(APPEND missing "binding at start-up (-z now)")
endif()
if(NOT symbols MATCHES "__stack_chk_fail")
  list(APPEND missing "the stack protector (no call of __stack_chk_fail)")
endif()
if(FORTIFIED)
  # The fortified variants are named __<function>_chk@<version>.
  string(REGEX MATCHALL "__[a-z0-9_]+_chk@" checked "${symbols}")
  list(TRANSFORM checked REPLACE "@$" "")
  list(REMOVE_DUPLICATES checked)
  if(checked)
    message(STATUS "fortified calls: ${checked}")
  else()
    list(APPEND missing "fortified C library calls (no __*_chk function)")
  endif()
endif()
string(REGEX MATCH "Type: +([A-Z]+)" _ "${header}")
set(type "${CMAKE_MATCH_1}")
message(STATUS "ELF type ${type}")
if(PIE AND NOT (type STREQUAL "DYN" AND dynamic MATCHES "\\(FLAGS_1\\)[^\n]*PIE"))
  list(APPEND missing "a position-independent executable (type ${type})")
elseif(DEFINED PIE AND NOT PIE AND NOT type STREQUAL "EXEC")
  list(APPEND missing "a fixed-address executable (type ${type})")
endif()
if(CET_PROBE)
  set(file "${CET_PROBE}")
  readelf(notes --notes)
  unset(file)
  string(REGEX MATCH "x86 feature: [^\n]*" features "${notes}")
  message(STATUS "${CET_PROBE}: ${features}")
  set(unmarked "")
  foreach(feature IN ITEMS IBT SHSTK)
    if(NOT features MATCHES "[ ,]${feature}(,|$)")
      list(APPEND unmarked ${feature})
    endif()
  endforeach()
  if(unmarked)
    list(JOIN unmarked " and " unmarked)
    list(APPEND missing "x86 ${unmarked} on every object linked but the C library's static \
parts (${CET_PROBE} is not marked: link it with -Wl,-z,cet-report=warning to see which \
object lacks the note)")
  endif()
endif()

if(missing)
  list(JOIN missing "; " missing)
  message(FATAL_ERROR "${PROGRAM} lacks: ${missing}")
endif()
