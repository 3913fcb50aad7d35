#!/usr/bin/env bash
# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (any report ends the run that made it). The
# fuzz target is built here too, for 20-fuzz.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
CXX=clang++ cmake -S . -B build-asan -DQUOREL_SANITIZE=ON -DQUOREL_FUZZ=ON -DQUOREL_WERROR=ON -DQUOREL_TESTS=ON
cmake --build build-asan -j"$(nproc)"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
