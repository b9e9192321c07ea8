#!/usr/bin/env bash
# Regenerates app/icon/Vantelle.ico from app/icon/vantelle.svg: six square
# 32-bit images, 16 to 256 pixels. The .ico is committed, so the build never
# needs these tools (librsvg2-bin for rsvg-convert, icoutils for icotool).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
vantelle_install_missing librsvg2-bin icoutils
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
images=()
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" -f png -o "$work/$size.png" app/icon/vantelle.svg
  images+=("$work/$size.png")
done
# The 256-pixel image is stored as PNG, as Windows expects; the others as bitmaps.
icotool -c -o app/icon/Vantelle.ico -r "$work/256.png" "${images[@]:0:5}"
icotool -l app/icon/Vantelle.ico
