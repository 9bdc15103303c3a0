#!/usr/bin/env bash
# Sets up, builds and runs the main job on the bundled sample tender.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target brisolt
build/src/cli/brisolt tree samples/Rohbau_Kita.P83
