#!/usr/bin/env bash
# quorel.exe cross-built with MinGW-w64 (cmake/mingw-w64.cmake) and the
# whole Windows suite run under Wine through ctest: the unit tests, every
# golden case (with CR LF input too), the Windows tests and the check of the
# DLLs it imports. Then the zip that CPack makes, unpacked, run on the
# example under Wine, and its output compared with the Linux expectation;
# and the installer, installed, used and uninstalled under Wine.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
start=$(date +%s)
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DQUOREL_TESTS=ON -DQUOREL_WERROR=ON
cmake --build build-win -j"$(nproc)"
# Wine runs several programs at once well; more jobs than cores keep the
# processors busy while Wine starts programs.
ctest --test-dir build-win --output-on-failure -j"$(( $(nproc) * 2 ))"

rm -f build-win/quorel-*.zip build-win/quorel-*-win64.exe
(cd build-win && cpack -G "ZIP;NSIS")
zip=(build-win/quorel-*-win64.zip)
[ -f "${zip[0]}" ] || { echo "cpack made no quorel-<version>-win64.zip" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$root/${zip[0]}")
dir=("$work"/quorel-*-win64)
for f in quorel.exe README.txt LICENSE.txt; do
  [ -f "${dir[0]}/$f" ] || { echo "${zip[0]} holds no $f" >&2; exit 1; }
done
[ "$(ls "${dir[0]}" | wc -l)" -eq 3 ] || { echo "${zip[0]} holds more than quorel.exe, README.txt, LICENSE.txt" >&2; exit 1; }
cmp "${dir[0]}/README.txt" build-win/README.txt
# The zip's README.txt: plain text, and nothing of what only the installer
# makes.
if grep -n -e '`' -e '<!--' -e 'Send To' -e 'Start menu' -e 'Uninstall' "${dir[0]}/README.txt"; then
  echo "${zip[0]}: README.txt has Markdown marks or speaks of what only the installer makes" >&2
  exit 1
fi
cp examples/co2.molden "${dir[0]}/"
(cd "${dir[0]}" && "$root/cmake/wine-run.sh" "$root/build-win/wine" quorel.exe co2.molden >/dev/null)
cmp "${dir[0]}/co2_fake.out" tests/outputs/co2_fake.out
echo "the zip holds quorel.exe, README.txt and LICENSE.txt; its quorel.exe converts the example"

# The installer, in a Wine prefix of its own: silent installs for the user
# and for all users, their shortcuts, PATH, both modes, failures, manifests
# (tests/windows/installer.sh says what it checks).
installer=(build-win/quorel-*-win64.exe)
[ -f "${installer[0]}" ] || { echo "cpack made no quorel-<version>-win64.exe" >&2; exit 1; }
version=$(sed -n 's/^#define QUOREL_VERSION "\(.*\)"$/\1/p' build-win/generated/quorel_version.h)
installer_start=$(date +%s)
bash tests/windows/installer.sh "${installer[0]}" . build-win/installer-test "$version"
echo "installer tests: $(( $(date +%s) - installer_start )) s"
echo "Windows part: $(( $(date +%s) - start )) s"
