# sieve's change log in Debian's format, written from NEWS (read by
# NewsVersion.cmake) and installed, compressed, as share/doc/sieve/changelog.gz.
#
# Each NEWS entry is a heading 'sieve VERSION (YYYY-MM-DD)' and its items,
# indented by two spaces; it becomes
#
#   sieve (VERSION) unstable; urgency=medium
#
#     * ...
#
#    -- SIEVE_MAINTAINER  Www, DD Mmm YYYY 00:00:00 +0000

# The RFC 5322 date of the day YYYY-MM-DD, at midnight UTC.
function(_sieve_changelog_date day out)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${day}")
  set(year_text "${CMAKE_MATCH_1}")
  set(day_text "${CMAKE_MATCH_3}")
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR mday "${CMAKE_MATCH_3}")
  # Sakamoto's day of the week, 0 for Sunday.
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${mday}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${index} month_name)
  set(${out} "${weekday_name}, ${day_text} ${month_name} ${year_text} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# Works on the text as a whole, not as a CMake list: items may hold ';'.
function(_sieve_write_changelog news output)
  file(READ "${news}" rest)
  set(text "")
  while(NOT rest STREQUAL "")
    if(NOT rest MATCHES "^sieve ([^ \n]+) \\(([0-9-]+)\\)\n")
      string(REGEX MATCH "^[^\n]*" line "${rest}")
      message(FATAL_ERROR "NEWS: expected 'sieve VERSION (YYYY-MM-DD)', not '${line}'")
    endif()
    set(version "${CMAKE_MATCH_1}")
    _sieve_changelog_date("${CMAKE_MATCH_2}" date)
    string(LENGTH "${CMAKE_MATCH_0}" heading_length)
    string(SUBSTRING "${rest}" ${heading_length} -1 rest)
    string(FIND "${rest}" "\nsieve " next)
    if(next EQUAL -1)
      set(items "${rest}")
      set(rest "")
    else()
      string(SUBSTRING "${rest}" 0 ${next} items)
      math(EXPR next "${next} + 1")
      string(SUBSTRING "${rest}" ${next} -1 rest)
    endif()
    string(REGEX REPLACE "^\n+" "" items "${items}")
    string(REGEX REPLACE "\n+$" "" items "${items}")
    if("\n${items}" MATCHES "\n( ?[^ \n][^\n]*)")
      message(FATAL_ERROR "NEWS: the items of ${version} are indented by two spaces, "
        "unlike '${CMAKE_MATCH_1}'")
    endif()
    string(APPEND text "sieve (${version}) unstable; urgency=medium\n\n${items}\n\n"
      " -- ${SIEVE_MAINTAINER}  ${date}\n")
    if(NOT rest STREQUAL "")
      string(APPEND text "\n")
    endif()
  endwhile()
  # Rewritten only when it changes, so that an unchanged NEWS compresses nothing.
  file(WRITE "${output}.new" "${text}")
  file(COPY_FILE "${output}.new" "${output}" ONLY_IF_DIFFERENT)
  file(REMOVE "${output}.new")
endfunction()

_sieve_write_changelog("${SIEVE_NEWS_FILE}" "${PROJECT_BINARY_DIR}/doc/changelog")

if(GZIP_EXECUTABLE)
  add_custom_command(
    OUTPUT doc/changelog.gz
    COMMAND "${GZIP_EXECUTABLE}" -9 -n -k -f doc/changelog
    DEPENDS "${PROJECT_BINARY_DIR}/doc/changelog"
    COMMENT "Compressing the change log"
    VERBATIM)
  add_custom_target(sieve_changelog ALL DEPENDS doc/changelog.gz)
  # Installing sieve installs its change log: building sieve alone must
  # leave it in place for `cmake --install`.
  add_dependencies(sieve sieve_changelog)
  install(FILES "${PROJECT_BINARY_DIR}/doc/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
else()
  install(FILES "${PROJECT_BINARY_DIR}/doc/changelog" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
endif()
