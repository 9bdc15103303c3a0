#!/usr/bin/env bash
# Sets up, builds and runs the main job on the bundled sample tender: shows it,
# prices it from a CSV file, writes the bid (DA 84) and prints the LV as a PDF bid form.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target brisolt
brisolt=build/src/cli/brisolt
mkdir -p build/demo
$brisolt tree samples/Rohbau_Kita.P83
echo
$brisolt bid samples/Rohbau_Kita.P83 build/demo/Rohbau_Kita.P84 \
  --prices samples/Rohbau_Kita.Preise.csv --bidder samples/Bieter.ini
$brisolt pdf samples/Rohbau_Kita.P83 build/demo/Rohbau_Kita.pdf
echo "PDF mit Formularfeldern: build/demo/Rohbau_Kita.pdf"
