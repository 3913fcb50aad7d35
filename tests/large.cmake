# A conversion of a sparse file past what 32-bit offsets reach: 4 GiB on
# Linux, 2 GiB under Windows, with [INT] at its end. Label large: a few
# seconds on Linux, longer under Wine.
if(WIN32)
  set(quorel_large_bytes "(uint64_t{1} << 31) + (uint64_t{1} << 26)")
  set(quorel_large_runprog ${CMAKE_CURRENT_SOURCE_DIR}/runprog_win.cpp)
else()
  set(quorel_large_bytes "(uint64_t{1} << 32) + (uint64_t{1} << 26)")
  set(quorel_large_runprog ${CMAKE_CURRENT_SOURCE_DIR}/runprog.cpp)
endif()
add_executable(quorel_large_tests ${CMAKE_CURRENT_SOURCE_DIR}/large_test.cpp ${quorel_large_runprog})
target_link_libraries(quorel_large_tests PRIVATE quorel_warnings GTest::gtest GTest::gtest_main)
target_include_directories(quorel_large_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(quorel_large_tests PRIVATE
  QUOREL_BIN="${quorel_drive}$<TARGET_FILE:quorel>"
  "QUOREL_LARGE_BYTES=${quorel_large_bytes}")
add_dependencies(quorel_large_tests quorel)
gtest_discover_tests(quorel_large_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 900 LABELS large)
