# Windows tests: Unicode and long paths, both separators, drive-relative
# paths, devices and pipes as input, replacing a file held open, the
# console's interrupts, the same-file check; and the DLLs quorel.exe needs.
add_executable(quorel_windows_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/windows_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/runprog_win.cpp
)
target_link_libraries(quorel_windows_tests PRIVATE quorel_lib GTest::gtest GTest::gtest_main)
target_include_directories(quorel_windows_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(quorel_windows_tests PRIVATE
  QUOREL_BIN="${quorel_drive}$<TARGET_FILE:quorel>"
  QUOREL_SOURCE_DIR="${quorel_drive}${PROJECT_SOURCE_DIR}")
add_dependencies(quorel_windows_tests quorel)
gtest_discover_tests(quorel_windows_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)

# Only DLLs that every Windows has: the C++ runtime, libgcc and winpthread
# are linked in.
find_program(QUOREL_OBJDUMP NAMES ${CMAKE_OBJDUMP} x86_64-w64-mingw32-objdump objdump)
add_test(NAME windows.imports
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${QUOREL_OBJDUMP} -DPROGRAM=$<TARGET_FILE:quorel>
          -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/imports.cmake)
