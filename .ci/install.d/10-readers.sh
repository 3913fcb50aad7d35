#!/usr/bin/env bash
# The readers of Gaussian output that the reader tests (ctest -L readers)
# run on the program's output.
set -euo pipefail
. "$(dirname "$0")/../lib/need.sh"
need_pkgs python3 python3-cclib openbabel python3-openbabel python3-ase jmol python3-pymatgen \
  default-jre-headless
