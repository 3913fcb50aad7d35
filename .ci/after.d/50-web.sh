#!/usr/bin/env bash
# The web page: its sources checked against Prettier (.prettierrc.json),
# the program built to WebAssembly with emscripten and the page made from
# it (build-web/quorel.html), then the node tests through ctest: every
# golden case through the WebAssembly build (byte for byte against the
# same expectation files), the decimal check of the browser's C library,
# and the page in headless Chromium from file:// with the network refused,
# its downloads compared with the golden files and with the native program.
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
web/node_modules/.bin/prettier --check 'web/**/*.{js,mjs,css,html}' bench/web.mjs docs/web-screenshot.mjs
# emscripten's JavaScript optimizer needs Debian's node modules even when
# node is not Debian's own.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web
cmake --build build-web -j"$(nproc)"
# The page's downloads are also compared with the native program of the
# README's test command (build/quorel).
QUOREL_NATIVE=build/quorel ctest --test-dir build-web --output-on-failure
echo "web part: the golden cases under node and the page in Chromium passed in $(( $(date +%s) - start )) s"
