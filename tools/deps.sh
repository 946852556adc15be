#!/usr/bin/env bash
# Installs with apt-get whatever this machine lacks for building and testing.
# Usage: tools/deps.sh [viewer] [gui] [mpi] [fuzz]   ("viewer" adds Chromium for the
# results-page test, "gui" the Windows cross compiler and Wine, and Chromium for printing the
# manual into the folder, "mpi" Open MPI and ScaLAPACK for the build that spreads the solve over
# processes, "fuzz" clang with libFuzzer for tools/fuzz.sh)
set -euo pipefail
pkgs=(cmake g++ make googletest libgtest-dev libbenchmark-dev nlohmann-json3-dev nec2c
  libopenblas-dev liblapacke-dev libeigen3-dev time)
for want in "$@"; do
  case "$want" in
    viewer) pkgs+=(chromium fonts-dejavu-core) ;;
    gui) pkgs+=(g++-mingw-w64-x86-64 wine64 wine xvfb xauth imagemagick xdotool fonts-wine zip
                chromium fonts-dejavu-core) ;;
    mpi) pkgs+=(openmpi-bin libopenmpi-dev libscalapack-openmpi-dev) ;;
    fuzz) pkgs+=(clang libclang-rt-14-dev) ;;
  esac
done
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
