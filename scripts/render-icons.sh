#!/bin/bash
# Renders the program's icon, app/icons/dunvel.svg, into the PNG sizes a
# desktop asks for (app/icons/dunvel-SIZE.png) and the Windows icon file
# app/icons/dunvel.ico that the .exe carries (the 256-pixel image stored as
# PNG, the smaller ones as bitmaps). The rendered files are kept in the
# repository, so a build needs neither tool; run this after changing the SVG.
#
# usage: scripts/render-icons.sh   (needs rsvg-convert and icotool)
set -euo pipefail
cd "$(dirname "$0")/../app/icons"

sizes=(16 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" dunvel.svg -o "dunvel-$size.png"
done
icotool -c -o dunvel.ico dunvel-16.png dunvel-24.png dunvel-32.png dunvel-48.png \
  dunvel-64.png -r dunvel-256.png
icotool -l dunvel.ico
