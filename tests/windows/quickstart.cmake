# cmake -DSOURCE_DIR=... -P tests/windows/quickstart.cmake: the README's
# Windows section, between its two marks, is docs/windows-quickstart.md as
# it is (the same text makes README.txt of the Windows packages, which are
# plain text).
cmake_minimum_required(VERSION 3.20)
file(READ ${SOURCE_DIR}/README.md readme)
file(READ ${SOURCE_DIR}/docs/windows-quickstart.md quick)
set(begin "<!-- windows-quickstart begin -->\n")
set(end "<!-- windows-quickstart end -->")
string(FIND "${readme}" "${begin}" b)
string(FIND "${readme}" "${end}" e)
if(b EQUAL -1 OR e EQUAL -1)
  message(FATAL_ERROR "README.md lacks the marks '${begin}' and '${end}'")
endif()
string(LENGTH "${begin}" blen)
math(EXPR b "${b} + ${blen}")
math(EXPR len "${e} - ${b}")
string(SUBSTRING "${readme}" ${b} ${len} section)
if(NOT section STREQUAL quick)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/readme-section.md "${section}")
  message(FATAL_ERROR "README.md's Windows section differs from docs/windows-quickstart.md "
                      "(the section is in readme-section.md here; diff the two)")
endif()
message(STATUS "README.md's Windows section is docs/windows-quickstart.md")

# Both README.txt made of it are plain text: no backticks, no marks left
# (an unclosed block is an error of quorel_windows_readme), and the zip's
# says nothing of what only the installer makes.
set(PROJECT_VERSION test)
include(${SOURCE_DIR}/cmake/windows-readme.cmake)
foreach(kind installer zip)
  quorel_windows_readme(${SOURCE_DIR}/docs/windows-quickstart.md ${kind}
                        ${CMAKE_CURRENT_BINARY_DIR}/README-${kind}.txt)
  file(READ ${CMAKE_CURRENT_BINARY_DIR}/README-${kind}.txt text)
  if(text MATCHES "[`]|<!--")
    message(FATAL_ERROR "README-${kind}.txt holds Markdown marks")
  endif()
endforeach()
if(text MATCHES "Send To|Start menu|Uninstall")
  message(FATAL_ERROR "the zip's README.txt speaks of what only the installer makes")
endif()
message(STATUS "README.txt of the installer and of the zip are plain text")
