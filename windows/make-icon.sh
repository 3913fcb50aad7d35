#!/usr/bin/env bash
# windows/make-icon.sh: draws quorel-icon.mvg with ImageMagick and writes
# quorel.ico (16, 24, 32, 48, 64 and 256 pixels), the icon of quorel.exe and
# of its installer. Run by hand after changing the drawing; the .ico is kept
# in the repository, so that a build needs no ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The drawing as the text of -draw (a policy of Debian's ImageMagick refuses @file).
convert -size 256x256 xc:none -draw "$(grep -v '^#' quorel-icon.mvg)" "$work/256.png"
sizes=(16 24 32 48 64)
for s in "${sizes[@]}"; do
  convert "$work/256.png" -filter Lanczos -resize "${s}x$s" -depth 8 "$work/$s.png"
done
convert -depth 8 "$work/16.png" "$work/24.png" "$work/32.png" "$work/48.png" "$work/64.png" "$work/256.png" quorel.ico
