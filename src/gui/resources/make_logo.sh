#!/bin/sh
# Draws the logo shown in the window's header (640 x 339, PNG): a small wall of
# three courses of bricks in the accent green beside the word "Brisolt".
# Needs ImageMagick 6 and the DejaVu fonts; run it from this folder.
set -e
CONVERT=${CONVERT:-/usr/bin/convert}
FONT=${FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}
"$CONVERT" -size 640x339 xc:none \
  -fill '#529F35' \
  -draw 'roundrectangle 24,84 108,130 6,6' \
  -draw 'roundrectangle 116,84 200,130 6,6' \
  -fill '#3E7D27' \
  -draw 'roundrectangle 24,138 62,184 6,6' \
  -draw 'roundrectangle 70,138 154,184 6,6' \
  -draw 'roundrectangle 162,138 200,184 6,6' \
  -fill '#8C8F8B' \
  -draw 'roundrectangle 24,192 108,238 6,6' \
  -draw 'roundrectangle 116,192 200,238 6,6' \
  -fill '#4A4D49' -font "$FONT" -pointsize 96 -gravity NorthWest \
  -annotate +224+106 'Brisolt' \
  -fill '#529F35' -draw 'rectangle 228,236 616,242' \
  -strip -define png:exclude-chunks=date,time \
  PNG32:logo.png
