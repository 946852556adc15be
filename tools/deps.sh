#!/usr/bin/env bash
# Installs with apt-get whatever this machine lacks for building and testing.
# Usage: tools/deps.sh [gui]   ("gui" adds the Windows cross compiler and Wine)
set -euo pipefail
pkgs=(cmake g++ make googletest libgtest-dev libbenchmark-dev nlohmann-json3-dev nec2c)
if [[ "${1:-}" == "gui" ]]; then
  pkgs+=(g++-mingw-w64-x86-64 wine64 wine xvfb xauth imagemagick xdotool fonts-wine zip)
fi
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
