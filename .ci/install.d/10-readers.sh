#!/usr/bin/env bash
# The readers of Gaussian output that the reader tests (ctest -L readers)
# run on the program's output: installed from Debian only when missing.
set -euo pipefail
need=()
for p in python3 python3-cclib openbabel python3-openbabel python3-ase jmol python3-pymatgen; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || need+=("$p")
done
[ -f /usr/share/jmol/JmolData.jar ] || need+=(jmol)
command -v java >/dev/null || need+=(default-jre-headless)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${need[@]}"
fi
