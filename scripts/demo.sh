#!/usr/bin/env bash
# Sets up and builds everything, then shows the bundled sample tender:
#  - with a display: in the editor window;
#  - without one: on the command line (shows it, prices it from a CSV file, writes the bid
#    (DA 84) and prints the LV as a PDF bid form) and as a picture of the editor window with
#    one price typed in, drawn by Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISOLT_GUI=ON >/dev/null
cmake --build build -j "$(nproc)"

sample=samples/Rohbau_Kita.P83
editor=build/src/gui/brisolt-editor
snapshot=build/src/gui/brisolt-editor-snapshot

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$editor" ]; then
  echo "Starte den Editor mit $sample"
  exec "$editor" "$sample"
fi

brisolt=build/src/cli/brisolt
mkdir -p build/demo
$brisolt tree "$sample"
echo
$brisolt bid "$sample" build/demo/Rohbau_Kita.P84 \
  --prices samples/Rohbau_Kita.Preise.csv --bidder samples/Bieter.ini
$brisolt pdf "$sample" build/demo/Rohbau_Kita.pdf
echo "PDF mit Formularfeldern: build/demo/Rohbau_Kita.pdf"

# A build without the editor (BRISOLT_GUI=OFF) ends with the command-line part.
if [ -x "$snapshot" ]; then
  QT_QPA_PLATFORM=offscreen "$snapshot" "$sample" build/demo/editor.png
  echo "Das Editorfenster mit der Beispieldatei: build/demo/editor.png"
fi
