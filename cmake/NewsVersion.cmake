# NEWS is sieve's change log, in Debian's format as the package installs it.
# Its latest entry gives the version, who released it and when:
#
#   sieve (1.0.0) unstable; urgency=medium
#   ...
#    -- NAME <ADDRESS>  Tue, 22 Dec 2026 00:00:00 +0000
#
# Sets SIEVE_NEWS_FILE, SIEVE_VERSION, SIEVE_MAINTAINER and SIEVE_RELEASE_DATE
# ("22 Dec 2026"). Included before project(), which takes SIEVE_VERSION.

set(SIEVE_NEWS_FILE "${CMAKE_CURRENT_LIST_DIR}/../NEWS")
get_filename_component(SIEVE_NEWS_FILE "${SIEVE_NEWS_FILE}" ABSOLUTE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${SIEVE_NEWS_FILE}")

file(STRINGS "${SIEVE_NEWS_FILE}" _news_heading LIMIT_COUNT 1)
if(NOT _news_heading MATCHES "^sieve \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
  message(FATAL_ERROR "NEWS must start with 'sieve (VERSION) ...', not '${_news_heading}'")
endif()
set(SIEVE_VERSION "${CMAKE_MATCH_1}")

file(STRINGS "${SIEVE_NEWS_FILE}" _news_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT _news_trailer MATCHES "^ -- ([^<]+ <[^>]+>)  [A-Z][a-z][a-z], ([0-9]+ [A-Z][a-z][a-z] [0-9]+) ")
  message(FATAL_ERROR "NEWS: the latest entry must end with "
    "' -- NAME <ADDRESS>  Www, DD Mmm YYYY HH:MM:SS +0000', not '${_news_trailer}'")
endif()
set(SIEVE_MAINTAINER "${CMAKE_MATCH_1}")
set(SIEVE_RELEASE_DATE "${CMAKE_MATCH_2}")
