#!/usr/bin/env bash
# Draws docs/co2-bend.png: the bending mode of the bundled example, as Jmol
# shows it from the --compat output. Needs Debian's jmol (JmolData.jar runs
# without a display).
# Usage: docs/jmol-mode-picture.sh [QUOREL-BINARY [OUTPUT.png]]
# (defaults: build/quorel, docs/co2-bend.png). Without Jmol it exits 77,
# or 1 when CI is "true".
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
quorel="${1:-$root/build/quorel}"
png="${2:-$root/docs/co2-bend.png}"
jmoldata="${QUOREL_JMOLDATA:-/usr/share/jmol/JmolData.jar}"
if [ ! -f "$jmoldata" ] || ! command -v java >/dev/null; then
  echo "SKIP: Jmol is not installed ($jmoldata and java are needed; Debian: jmol)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cp "$root/examples/co2.molden" "$tmp/co2.molden"
"$quorel" --compat "$tmp/co2.molden" >/dev/null
cat >"$tmp/picture.spt" <<SPT
load "$tmp/co2_fake.out";
frame 1.3;
background white;
spacefill 20%; wireframe 0.15;
vectors on; vectors 0.08; vector scale 2.0; color vectors [xFF8000];
reset; rotate y 90; rotate x 20; zoom 60;
set echo top left; font echo 18 sans; color echo black;
echo @{"CO2, mode " + _M.modelProperties.Mode + ": " + _M.modelProperties.FreqValue + " cm-1"};
write image 640 360 png "$tmp/co2-bend.png";
SPT
java -Djava.awt.headless=true -jar "$jmoldata" -n -o -s "$tmp/picture.spt" -x >"$tmp/jmol.log" 2>&1
if [ ! -s "$tmp/co2-bend.png" ]; then
  cat "$tmp/jmol.log" >&2
  echo "Jmol wrote no picture" >&2
  exit 1
fi
cp "$tmp/co2-bend.png" "$png"
echo "wrote $png"
