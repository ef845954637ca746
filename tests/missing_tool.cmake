# Stands in for a test whose tools are not installed (MISSING names them):
# ctest reports it skipped, or failed when CI is true.
if("$ENV{CI}" STREQUAL "true")
  message(FATAL_ERROR "not run, and CI=true: ${MISSING} not installed")
endif()
message("skipped: needs ${MISSING}, not installed")
