# Stands in for the reader tests when no python3 was found at configure time.
if("$ENV{CI}" STREQUAL "true")
  message(FATAL_ERROR "FAIL: python3 is missing in CI; the reader tests need it")
endif()
message("SKIP: python3 not found; the reader tests need it and Debian's readers")
