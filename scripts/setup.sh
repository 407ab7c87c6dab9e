#!/usr/bin/env bash
# Installs what the show needs to build, run and be tested, from Debian's packages.
# Safe to run again: it installs only what is missing. With --fuzz, also clang and its fuzzer
# runtime (for scripts/fuzz.sh, and for the tests' few seconds of each fuzz harness).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libasound2-dev libopenmpt-dev libsndfile1-dev libtinyxml-dev libjpeg62-turbo-dev libpng-dev libfreetype-dev
  libgl-dev libgl1-mesa-dri libglx-mesa0
  libassimp-dev libstb-dev assimp-testmodels nlohmann-json3-dev
  libegl1 libegl-mesa0
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  libcli11-dev
  fonts-dejavu-core
  libgtest-dev libgmock-dev
  xvfb xauth libx11-dev libxtst-dev
  liblo-dev librtmidi-dev glslang-dev glslang-tools libfftw3-dev
  liblo-tools slurm-wlm munge
)
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libclang-rt-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
