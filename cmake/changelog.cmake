# The changelog in Debian's format, made from NEWS at configure time and
# installed compressed as share/doc/talmorven/changelog.gz; and the release
# date as a time stamp, for reproducible packages.

# Who answers for the package: "Name <address>", set by whoever packages it:
# TALMORVEN_MAINTAINER, else DEBFULLNAME and DEBEMAIL as Debian's tools take
# them (DEBEMAIL alone when it holds "Name <address>"), read at each configure.
# No address is made up for them: without one, the package names the
# developers, which lintian rejects, and configure says so.
set(TALMORVEN_MAINTAINER "" CACHE STRING "The package's maintainer, as 'Name <address>'")
set(TALMORVEN_MAINTAINER_FIELD "${TALMORVEN_MAINTAINER}")
if(NOT TALMORVEN_MAINTAINER_FIELD)
  if("$ENV{DEBEMAIL}" MATCHES "^[^<>]+ <[^<>]+>$")
    set(TALMORVEN_MAINTAINER_FIELD "$ENV{DEBEMAIL}")
  elseif(NOT "$ENV{DEBEMAIL}" STREQUAL "" AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(TALMORVEN_MAINTAINER_FIELD "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  endif()
endif()
# The line for a package without a maintainer, in the builds with Debian's
# flags (those that are packaged), also kept in the build folder for
# `make package` to repeat at its end.
set(TALMORVEN_MAINTAINER_NOTICE ${CMAKE_BINARY_DIR}/maintainer-notice.txt)
if(TALMORVEN_MAINTAINER_FIELD)
  file(REMOVE ${TALMORVEN_MAINTAINER_NOTICE})
else()
  set(TALMORVEN_MAINTAINER_FIELD "the talmorven developers")
  set(notice "No maintainer is set, so the Debian package will not pass lintian: set DEBFULLNAME and DEBEMAIL, or make package MAINTAINER=\"Name <address>\".")
  if(TALMORVEN_DEBIAN_BUILDFLAGS)
    message(NOTICE "${notice}")
  endif()
  file(WRITE ${TALMORVEN_MAINTAINER_NOTICE} "${notice}\n")
endif()

# Days since 1970-01-01 and the day of the week (0 is Sunday) of YEAR-MONTH-DAY.
function(talmorven_civil_days year month day out_days out_weekday)
  # The year counted from March, so that February's leap day comes last.
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400 + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
  math(EXPR weekday "(${days} % 7 + 11) % 7")
  set(${out_days} ${days} PARENT_SCOPE)
  set(${out_weekday} ${weekday} PARENT_SCOPE)
endfunction()

# YYYY-MM-DD as seconds since the epoch (midnight UTC), and as RFC 5322 wants it.
function(talmorven_date date out_epoch out_rfc)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "'${date}' is not a date as YYYY-MM-DD")
  endif()
  set(year ${CMAKE_MATCH_1})
  math(EXPR month "1${CMAKE_MATCH_2} - 100")
  math(EXPR day "1${CMAKE_MATCH_3} - 100")
  talmorven_civil_days(${year} ${month} ${day} days weekday)
  math(EXPR epoch "${days} * 86400")
  list(GET talmorven_weekday_names ${weekday} weekday_name)
  math(EXPR month_index "${month} - 1")
  list(GET talmorven_month_names ${month_index} month_name)
  set(${out_epoch} ${epoch} PARENT_SCOPE)
  set(${out_rfc} "${weekday_name}, ${CMAKE_MATCH_3} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
set(talmorven_weekday_names Sun Mon Tue Wed Thu Fri Sat)
set(talmorven_month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

talmorven_date(${TALMORVEN_RELEASE_DATE} TALMORVEN_RELEASE_EPOCH talmorven_release_rfc)

# NEWS: a preamble, then versions newest first, each a line
# "talmorven VERSION (YYYY-MM-DD)" followed by items "* text" continued on
# lines indented by two spaces. The first version must be this one.
set(talmorven_news ${CMAKE_SOURCE_DIR}/NEWS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${talmorven_news})
file(READ ${talmorven_news} text)
# A semicolon would split CMake's list of lines: it is held as a control character meanwhile.
string(ASCII 1 semicolon)
string(REPLACE ";" "${semicolon}" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(changelog "")
set(trailer "")
set(entries 0)
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line MATCHES "^talmorven ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9-]+)\\)$")
    set(version ${CMAKE_MATCH_1})
    talmorven_date(${CMAKE_MATCH_2} epoch rfc)
    if(entries EQUAL 0 AND NOT (version STREQUAL PROJECT_VERSION AND CMAKE_MATCH_2 STREQUAL TALMORVEN_RELEASE_DATE))
      message(FATAL_ERROR "NEWS:${number}: the newest version is '${line}', not ${PROJECT_VERSION} of ${TALMORVEN_RELEASE_DATE}")
    endif()
    if(entries GREATER 0)
      string(APPEND changelog "${trailer}\n")
    endif()
    string(APPEND changelog "talmorven (${version}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${TALMORVEN_MAINTAINER_FIELD}  ${rfc}\n")
    math(EXPR entries "${entries} + 1")
  elseif(line STREQUAL "" OR entries EQUAL 0)
    # A blank line, or the preamble.
  elseif(line MATCHES "^\\* [^ ]")
    string(APPEND changelog "  ${line}\n")
  elseif(line MATCHES "^  [^ ]")
    string(APPEND changelog "  ${line}\n")
  else()
    message(FATAL_ERROR "NEWS:${number}: neither a version, an item '* ' nor its continuation: '${line}'")
  endif()
endforeach()
if(entries EQUAL 0)
  message(FATAL_ERROR "NEWS holds no version")
endif()
string(APPEND changelog "${trailer}")
string(REPLACE "${semicolon}" ";" changelog "${changelog}")

set(TALMORVEN_CHANGELOG ${CMAKE_BINARY_DIR}/changelog)
file(WRITE ${TALMORVEN_CHANGELOG} "${changelog}")
# gzip -n keeps no name or time, so the file depends on the text alone.
execute_process(COMMAND ${GZIP_EXECUTABLE} -9nc ${TALMORVEN_CHANGELOG}
                OUTPUT_FILE ${TALMORVEN_CHANGELOG}.gz COMMAND_ERROR_IS_FATAL ANY)
