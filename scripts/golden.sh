#!/usr/bin/env bash
# Draws the golden frames again and stores them as the new references (tests/golden/ref).
# Run it after a change that is meant to alter the pictures, look at the new references, and
# commit them with the change. Options after the script's name go to the test program (for
# example --gtest_filter='*show_36*' to redo one).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_SANITIZE=ON >/dev/null
cmake --build build/asan -j"$(nproc)" --target test_golden
cd build/asan
ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy DEMO_GOLDEN_UPDATE=1 \
  ./test_golden --gtest_filter="${GTEST_FILTER:-Frames/*}" "$@"
git -C "$(dirname "$0")/.." status --short tests/golden/ref
