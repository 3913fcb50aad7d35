# The fast routes of number reading and field writing against the general
# routes they stand in for, on millions of random values (fewer under the
# sanitizers, which slow every step down).
add_executable(quorel_fastpath_tests ${CMAKE_CURRENT_SOURCE_DIR}/fastpath_test.cpp)
target_link_libraries(quorel_fastpath_tests PRIVATE quorel_lib GTest::gtest GTest::gtest_main)
target_include_directories(quorel_fastpath_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
if(QUOREL_SANITIZE)
  target_compile_definitions(quorel_fastpath_tests PRIVATE FASTPATH_SCALE=10)
endif()
gtest_discover_tests(quorel_fastpath_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
