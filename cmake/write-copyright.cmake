# Writes sieve's copyright file in Debian's machine-readable format: the
# project's own part, then mruby's copyright and licence as the linked mruby
# carries them. Runs at build time, because the tuned mruby's licence file is
# a build output.
#
#   cmake -DPROJECT_PART=package/copyright -DMRUBY_LICENSE=... \
#         -DMRUBY_FILES=mruby-3.1.0/ -DOUTPUT=... -P write-copyright.cmake
#
# MRUBY_LICENSE is either mruby's plain LICENSE (copyright lines, then the
# licence) or a Debian copyright file of mruby (its Files paragraphs are
# rewritten under MRUBY_FILES, its own header paragraph dropped). The output
# is rewritten only when it changes.

cmake_minimum_required(VERSION 3.25)

foreach(_var IN ITEMS PROJECT_PART MRUBY_LICENSE MRUBY_FILES OUTPUT)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "write-copyright.cmake needs -D${_var}=...")
  endif()
endforeach()
if(NOT EXISTS "${MRUBY_LICENSE}")
  message(FATAL_ERROR "mruby's licence file ${MRUBY_LICENSE} is missing")
endif()

# CMake lists split on ';' and do not split inside '[...]': both stand in
# for themselves as control characters while the text is a list of lines.
string(ASCII 1 _semicolon)
string(ASCII 2 _open)
string(ASCII 3 _close)

function(_read_lines path out)
  file(READ "${path}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE ";" "${_semicolon}" text "${text}")
  string(REPLACE "[" "${_open}" text "${text}")
  string(REPLACE "]" "${_close}" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Paragraphs as a list of names _paragraph_<n>, each a list of lines.
macro(_split_paragraphs lines prefix count)
  set(${count} 0)
  set(_in_paragraph FALSE)
  foreach(_line IN LISTS ${lines})
    if(_line MATCHES "^[ \t]*$")
      set(_in_paragraph FALSE)
    else()
      if(NOT _in_paragraph)
        math(EXPR ${count} "${${count}} + 1")
        set(${prefix}_${${count}} "")
        set(_in_paragraph TRUE)
      endif()
      list(APPEND ${prefix}_${${count}} "${_line}")
    endif()
  endforeach()
endmacro()

# As a field's continuation lines: one space before each, " ." for a blank.
function(_as_field_text lines out)
  set(result "")
  foreach(line IN LISTS ${lines})
    if(line MATCHES "^[ \t]*$")
      list(APPEND result " .")
    else()
      list(APPEND result " ${line}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

_read_lines("${PROJECT_PART}" _project_lines)
_split_paragraphs(_project_lines _project _project_count)
# Licence names the project part already defines on their own.
set(_licences "")
foreach(_n RANGE 1 ${_project_count})
  list(GET _project_${_n} 0 _first)
  if(_first MATCHES "^License:[ \t]*(.+)$")
    list(APPEND _licences "${CMAKE_MATCH_1}")
  endif()
endforeach()

_read_lines("${MRUBY_LICENSE}" _mruby_lines)
set(_mruby_paragraphs "")
list(GET _mruby_lines 0 _mruby_first)
if(_mruby_first MATCHES "^Format:")
  _split_paragraphs(_mruby_lines _mruby _mruby_count)
  foreach(_n RANGE 2 ${_mruby_count})
    list(GET _mruby_${_n} 0 _first)
    if(_first MATCHES "^License:[ \t]*(.+)$")
      list(FIND _licences "${CMAKE_MATCH_1}" _known)
      if(NOT _known EQUAL -1)
        continue()
      endif()
      list(APPEND _licences "${CMAKE_MATCH_1}")
    endif()
    # Every pattern of the Files field, on its first line and on its
    # continuation lines, moves under MRUBY_FILES.
    set(_rewritten "")
    set(_in_files FALSE)
    foreach(_line IN LISTS _mruby_${_n})
      if(_line MATCHES "^Files:[ \t]*(.*)$")
        set(_in_files TRUE)
        set(_field "Files: ")
      elseif(_in_files AND _line MATCHES "^[ \t]+(.*)$")
        set(_field " ")
      else()
        set(_in_files FALSE)
        list(APPEND _rewritten "${_line}")
        continue()
      endif()
      string(REGEX REPLACE "([^ \t]+)" "${MRUBY_FILES}\\1" _patterns "${CMAKE_MATCH_1}")
      list(APPEND _rewritten "${_field}${_patterns}")
    endforeach()
    list(JOIN _rewritten "\n" _paragraph)
    list(APPEND _mruby_paragraphs "${_paragraph}")
  endforeach()
else()
  # A plain licence file: its leading copyright lines, then the licence.
  set(_holders "")
  set(_text "")
  set(_in_holders TRUE)
  foreach(_line IN LISTS _mruby_lines)
    if(_in_holders AND _line MATCHES "^[ \t]*Copyright")
      string(STRIP "${_line}" _line)
      list(APPEND _holders "${_line}")
    elseif(_in_holders AND _line MATCHES "^[ \t]*$")
    else()
      set(_in_holders FALSE)
      list(APPEND _text "${_line}")
    endif()
  endforeach()
  list(JOIN _text "\n" _joined)
  if(NOT _holders OR NOT _joined MATCHES "Permission is hereby granted, free of charge"
     OR NOT _joined MATCHES "The above copyright notice and this permission notice")
    message(FATAL_ERROR "${MRUBY_LICENSE} is no longer a copyright line followed by the "
      "Expat (MIT) licence: state mruby's licence in the copyright file anew")
  endif()
  list(POP_FRONT _holders _first_holder)
  _as_field_text(_holders _more_holders)
  _as_field_text(_text _licence_text)
  set(_paragraph "Files: ${MRUBY_FILES}*" "Copyright: ${_first_holder}" ${_more_holders}
    "License: Expat" ${_licence_text})
  list(JOIN _paragraph "\n" _paragraph)
  list(APPEND _mruby_paragraphs "${_paragraph}")
endif()

list(JOIN _project_lines "\n" _content)
list(JOIN _mruby_paragraphs "\n\n" _mruby_content)
string(APPEND _content "\n\n${_mruby_content}\n")
string(REPLACE "${_semicolon}" ";" _content "${_content}")
string(REPLACE "${_open}" "[" _content "${_content}")
string(REPLACE "${_close}" "]" _content "${_content}")

if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" _old)
  if(_old STREQUAL _content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${_content}")
