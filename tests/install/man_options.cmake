# Every option that `quorel --help` shows is in the man page. The options are
# taken from the usage text as it is, so new ones are checked as they come:
# each word that begins with one or two dashes and a letter (-x, --name,
# --name=VALUE counts as --name), and a lone "--".
execute_process(COMMAND ${PROGRAM} --help RESULT_VARIABLE status OUTPUT_VARIABLE help)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help gave status ${status}")
endif()
string(REPLACE "\r" "" help "${help}")
string(REGEX MATCHALL "(^|[ \t\n,;([])--?[A-Za-z][A-Za-z0-9-]*" words "${help}")
set(options "")
foreach(w ${words})
  string(REGEX REPLACE "^[ \t\n,;([]" "" w "${w}")
  list(APPEND options "${w}")
endforeach()
if(help MATCHES "(^|[ \t\n])--([ \t\n]|$)")
  list(APPEND options "--")
endif()
list(REMOVE_DUPLICATES options)
if(NOT options MATCHES "--help")
  message(FATAL_ERROR "no options found in the --help text:\n${help}")
endif()

# The page as text: roff's \- is a dash; font changes and the no-break and
# no-hyphenation escapes go.
file(READ ${PAGE} page)
string(REPLACE "\\-" "-" page "${page}")
string(REGEX REPLACE "\\\\f[BIRP]|\\\\f\\(..|\\\\%|\\\\&|\\\\c" "" page "${page}")
set(missing "")
foreach(o ${options})
  if(NOT page MATCHES "(^|[^A-Za-z0-9-])${o}([^A-Za-z0-9-]|$)")
    list(APPEND missing "${o}")
  endif()
endforeach()
list(LENGTH options n)
if(missing)
  message(FATAL_ERROR "options of --help missing from ${PAGE}: ${missing}")
endif()
message("all ${n} options of --help are in the man page: ${options}")
