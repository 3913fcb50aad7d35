# man --warnings on the built man page: any warning of the formatter fails.
# Without man the test skips, except in CI (CI=true), where that fails.
find_program(MAN man)
if(NOT MAN)
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "FAIL: man is missing in CI (Debian: man-db groff-base)")
  endif()
  message("SKIP: man not found; the check of the man page needs man-db and groff-base")
  return()
endif()
set(ENV{MANWIDTH} 80)
execute_process(COMMAND ${MAN} --warnings -l ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR NOT text MATCHES "QUOREL\\(1\\)")
  message(FATAL_ERROR "man --warnings -l ${PAGE} (status ${status}):\n${warnings}")
endif()
