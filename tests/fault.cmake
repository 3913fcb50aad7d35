# Fault tests: bad input, unwritable outputs, size limits, signals, memory,
# all on the built program; file systems mounted for a test (FUSE, as root).
add_executable(quorel_fault_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/fault_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/target_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/links_attrs_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/input_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/mount_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/mounts.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/runprog.cpp
)
target_link_libraries(quorel_fault_tests PRIVATE quorel_lib GTest::gtest GTest::gtest_main)
target_compile_definitions(quorel_fault_tests PRIVATE
  QUOREL_BIN="$<TARGET_FILE:quorel>"
  QUOREL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
  QUOREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  $<$<BOOL:${QUOREL_SANITIZE}>:QUOREL_SANITIZED>)
add_dependencies(quorel_fault_tests quorel)
gtest_discover_tests(quorel_fault_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900)
