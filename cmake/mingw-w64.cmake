# Cross-compiling quorel.exe for 64-bit Windows with Debian's MinGW-w64
# (package g++-mingw-w64-x86-64; the posix-threads variant has the whole
# C++17 library, std::thread included):
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# When Wine is installed, the tests run under it: the built .exe files are
# started through cmake/wine-run.sh (CMAKE_CROSSCOMPILING_EMULATOR), which
# keeps a Wine prefix of their own in the build tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(quorel_mingw x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${quorel_mingw}-g++-posix ${quorel_mingw}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${quorel_mingw}-gcc-posix ${quorel_mingw}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${quorel_mingw}-windres)
find_program(CMAKE_OBJDUMP NAMES ${quorel_mingw}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${quorel_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(QUOREL_WINE NAMES wine64 wine)
  if(QUOREL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
  endif()
endif()
