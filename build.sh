#!/usr/bin/env bash
# Builds kelmo and runs it on a shipped example model (the main job).
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target kelmo
mkdir -p out
./build/solver/kelmo examples/dipole.ant -o out/dipole -conv
