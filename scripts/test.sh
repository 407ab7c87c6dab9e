#!/usr/bin/env bash
# Sets everything up, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs the whole suite on a virtual display. Before it, every fuzz harness (built with clang
# in build/fuzz) runs a few seconds from its seeds: one that reaches nothing fails the run.
# Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --fuzz
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_SANITIZE=ON >/dev/null
cmake --build build/asan -j"$(nproc)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_FUZZ=ON -DDEMO_TESTS=OFF >/dev/null
cmake --build build/fuzz -j"$(nproc)" --target fuzz_all

# The fuzz smoke first: it takes a minute, and a blind or failing harness ends the run here with
# its own CTest summary as the last line; otherwise the last line is the suite's summary.
(cd build/fuzz/fuzz && ctest -j2 --output-on-failure --timeout 300)

xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X${n}-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
  done
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break
    sleep 0.1
  done
fi
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true' EXIT

# SDL and Mesa keep a few allocations for the life of the process: leak reports would be noise.
export ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy DEMO_DIALOGS=stderr
cd build/asan
ctest -j2 --output-on-failure --timeout 300
