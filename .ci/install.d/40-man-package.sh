#!/usr/bin/env bash
# man and groff for the man-page test (install.man_warnings, which fails in
# CI without them) and for 30-package.sh; dpkg-shlibdeps and file, which
# CPack uses to write the .deb's Depends.
set -euo pipefail
need=()
command -v man >/dev/null || need+=(man-db)
command -v groff >/dev/null || need+=(groff-base)
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v file >/dev/null || need+=(file)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${need[@]}"
fi
