#!/bin/sh
# cmake/wine-run.sh PREFIX PROGRAM.exe [ARGS...]: runs a Windows program
# under Wine in the Wine prefix PREFIX, which is made on first use (that
# takes a while; a lock keeps parallel first uses from making it twice).
# The cross build's tests start their .exe files through this script.
set -e
prefix=$1
shift
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogues while the prefix is made.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$prefix/.quorel-ready" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/.quorel-ready" ]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w
      touch "$prefix/.quorel-ready"
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
