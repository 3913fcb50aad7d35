#!/usr/bin/env bash
# The web page (.ci/after.d/50-web.sh): Debian's emscripten to build the
# program to WebAssembly, Debian's chromium to test the page, and the npm
# packages of web/package-lock.json (3Dmol.js, inlined into the page;
# esbuild, which bundles the page's modules; Prettier, which checks their
# layout; playwright-core, which drives chromium), installed exactly as
# locked.
set -euo pipefail
. "$(dirname "$0")/../lib/need.sh"
need_pkgs emscripten chromium
command -v npm >/dev/null || need_pkgs npm
cd "$(dirname "$0")/../../web"
npm ci --no-audit --no-fund
