# Reads the version and release date of sieve from the first entry of NEWS,
# so that the change log and the version are one fact:
#
#   sieve 1.0.0 (2026-12-22)
#
# Sets SIEVE_VERSION and SIEVE_RELEASE_DATE. Included before project(), which
# takes SIEVE_VERSION as the project version.

set(SIEVE_NEWS_FILE "${CMAKE_CURRENT_LIST_DIR}/../NEWS")
get_filename_component(SIEVE_NEWS_FILE "${SIEVE_NEWS_FILE}" ABSOLUTE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${SIEVE_NEWS_FILE}")

file(STRINGS "${SIEVE_NEWS_FILE}" _news_heading LIMIT_COUNT 1)
if(NOT _news_heading MATCHES "^sieve ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
  message(FATAL_ERROR "NEWS must start with 'sieve VERSION (YYYY-MM-DD)', not '${_news_heading}'")
endif()
set(SIEVE_VERSION "${CMAKE_MATCH_1}")
set(SIEVE_RELEASE_DATE "${CMAKE_MATCH_2}")
