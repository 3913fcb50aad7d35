#!/usr/bin/env bash
# clang and libFuzzer for the sanitizer build and the bounded fuzz run.
set -euo pipefail
. "$(dirname "$0")/../lib/need.sh"
need_pkgs clang libclang-rt-14-dev
