#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest:
#  1. build/       gcc, optimised, with the editor: unit, locale and command-line tests, the
#                  editor's window tests (Qt's offscreen platform, the screenshot under Xvfb),
#                  the .deb and the installed tree; benchmarks built
#  2. build-asan/  clang with AddressSanitizer + UndefinedBehaviorSanitizer, without the
#                  editor: the unit tests again and a short run of every libFuzzer target
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISOLT_GUI=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DBRISOLT_SANITIZE=ON -DBRISOLT_FUZZ=ON -DBRISOLT_BENCH=OFF -DBRISOLT_GUI=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
