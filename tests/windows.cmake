# Windows tests: Unicode and long paths, both separators, drive-relative
# paths, devices and pipes as input, replacing a file held open, the
# console's interrupts, the same-file check, the reports' wording, the
# version information and the icon; and the DLLs quorel.exe needs.
add_executable(quorel_windows_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/windows_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/runprog_win.cpp
)
target_link_libraries(quorel_windows_tests PRIVATE quorel_lib GTest::gtest GTest::gtest_main
                      version gdi32)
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

# On a console of Wine's (a pseudo-terminal made by script): a typed
# Unicode path through ReadConsoleW and WriteConsoleW, and the question
# after a failed run, asked on a console of its own and not under cmd.
list(LENGTH CMAKE_CROSSCOMPILING_EMULATOR quorel_emulator_len)
if(CMAKE_HOST_UNIX AND quorel_emulator_len EQUAL 2)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 quorel_wine_run)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 1 quorel_wine_prefix)
  add_test(NAME windows.console
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/console.sh ${quorel_wine_run}
            ${quorel_wine_prefix} $<TARGET_FILE:quorel> ${PROJECT_SOURCE_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/console-test)
  set_tests_properties(windows.console PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP:" TIMEOUT 300)
endif()
