#!/usr/bin/env bash
# man and groff for the man-page test (install.man_warnings, which fails in
# CI without them) and for 30-package.sh; dpkg-shlibdeps and file, which
# CPack uses to write the .deb's Depends.
set -euo pipefail
. "$(dirname "$0")/../lib/need.sh"
need_pkgs man-db groff-base dpkg-dev file
