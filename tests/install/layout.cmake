# cmake --install into a fresh prefix: the program runs from there, the man
# page carries the version, and the documents are beside it.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()
foreach(f ${BINDIR}/quorel ${MANDIR}/man1/quorel.1 ${DOCDIR}/README.md ${DOCDIR}/LICENSE)
  if(NOT EXISTS ${WORK}/${f})
    message(FATAL_ERROR "cmake --install did not install ${f}; it installed:\n${out}")
  endif()
endforeach()
file(STRINGS ${WORK}/${MANDIR}/man1/quorel.1 th REGEX "^\\.TH ")
if(NOT th MATCHES "\"quorel ${VERSION}\"")
  message(FATAL_ERROR "the installed man page does not carry version ${VERSION}: ${th}")
endif()
execute_process(COMMAND ${WORK}/${BINDIR}/quorel --version
  RESULT_VARIABLE status OUTPUT_VARIABLE version)
string(REPLACE "\r" "" version "${version}")
if(NOT status EQUAL 0 OR NOT version MATCHES "^quorel ${VERSION}\n Version ${VERSION},")
  message(FATAL_ERROR "the installed quorel --version gave status ${status}:\n${version}")
endif()
file(REMOVE_RECURSE ${WORK})
