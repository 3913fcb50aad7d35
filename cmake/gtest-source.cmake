# GoogleTest built from its sources, for a cross build (the installed
# library is for the build machine). QUOREL_GTEST_SOURCE: the sources,
# /usr/src/googletest by default (Debian's googletest package).
set(QUOREL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")
if(NOT EXISTS ${QUOREL_GTEST_SOURCE}/CMakeLists.txt)
  message(STATUS "no GoogleTest sources in ${QUOREL_GTEST_SOURCE} (Debian: googletest)")
  return()
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
# Built without this project's warning options, which are set per target.
add_subdirectory(${QUOREL_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
