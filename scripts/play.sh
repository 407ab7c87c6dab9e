#!/usr/bin/env bash
# Sets everything up, builds the show in Release, stages it in build/release/show and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DDEMO_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target stage
cd build/release/show
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: the show plays on a virtual one (Xvfb); stop it with Ctrl+C."
  echo "No one can answer its questions there: each takes its default (English text? No; a window? Yes)."
  export DEMO_DIALOGS=stderr
  exec xvfb-run -a -s "-screen 0 1024x768x24" ./lumo
fi
exec ./lumo
