#!/usr/bin/env bash
# The Debian package, end to end: a release build, `cpack -G DEB`, then the
# package installed with dpkg, the installed program run on a copy of the
# example, its man page found, and the package removed again. Needs root.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ "$(id -u)" -eq 0 ] || { echo "30-package.sh installs a package: run it as root" >&2; exit 1; }
if dpkg-query -W -f='${Status}' quorel 2>/dev/null | grep -q 'installed'; then
  echo "a quorel package is installed already; remove it first (dpkg -r quorel)" >&2
  exit 1
fi

cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DQUOREL_TESTS=OFF -DQUOREL_WERROR=ON
cmake --build build-pkg -j"$(nproc)"
rm -f build-pkg/quorel_*.deb
(cd build-pkg && cpack -G DEB)
deb=(build-pkg/quorel_*_"$(dpkg --print-architecture)".deb)
[ -f "${deb[0]}" ] || { echo "cpack made no quorel_<version>_<arch>.deb" >&2; exit 1; }
echo "== ${deb[0]}"
dpkg-deb --info "${deb[0]}"

work=$(mktemp -d)
installed=0
cleanup() {
  rm -rf "$work"
  if [ "$installed" -eq 1 ]; then dpkg -r quorel >/dev/null || true; fi
}
trap cleanup EXIT

dpkg -i "${deb[0]}"
installed=1
[ "$(command -v quorel)" = /usr/bin/quorel ] || { echo "quorel is not /usr/bin/quorel" >&2; exit 1; }
version=$(quorel --version)
printf '%s\n' "$version"
[[ "$version" == "quorel "[0-9]* ]] || { echo "quorel --version: no name line first" >&2; exit 1; }
cp examples/co2.molden "$work/"
(cd "$work" && quorel co2.molden)
cmp "$work/co2_fake.out" tests/outputs/co2_fake.out
man -w quorel
[ -f /usr/share/doc/quorel/LICENSE ] || { echo "no /usr/share/doc/quorel/LICENSE" >&2; exit 1; }

dpkg -r quorel
installed=0
if [ -e /usr/bin/quorel ] || dpkg-query -W -f='${Status}' quorel 2>/dev/null | grep -q 'installed'; then
  echo "dpkg -r left quorel behind" >&2
  exit 1
fi
echo "the package installed, ran and was removed"
