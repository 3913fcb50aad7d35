#!/usr/bin/env bash
# The Windows cross build and its tests (.ci/after.d/40-windows.sh): the
# MinGW-w64 cross compiler, GoogleTest's sources to build for it, and Wine
# (64-bit) to run the tests, NSIS for the installer, Python for the test
# that reads its shortcuts back.
set -euo pipefail
. "$(dirname "$0")/../lib/need.sh"
need_pkgs g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 googletest wine wine64 nsis python3
