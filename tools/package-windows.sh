#!/usr/bin/env bash
# Cross-builds kelmo.exe and kelmogui.exe with MinGW-w64 and lays out the installation folder
# build-win/dist/Vantrel (kelmogui.exe, bin\kelmo.exe, viewer\, Examples\, docs\ with the
# manual as PDF and its Markdown source) plus a zip of it, build-win/dist/Vantrel-1.1-win64.zip.
# Usage: tools/package-windows.sh [build folder, default build-win]
# Needs the packages of `tools/deps.sh gui` and Node.js 20 with npm (the manual's PDF).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win}
# The shipped solver factors with Eigen: without it the configuration fails instead of
# falling back to the plain elimination, which is several times slower on large models.
if [[ -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -DKELMO_LU=eigen >/dev/null
else
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release -DKELMO_LU=eigen >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target kelmo kelmogui
dist="$build/dist"
rm -rf "$dist"
cmake --install "$build" --prefix "$dist/Vantrel" >/dev/null
# "User manual" in the window opens docs\Vantrel_Manual.pdf.
tools/manual-pdf.sh "$dist/Vantrel/docs/Vantrel_Manual.pdf" >/dev/null
(cd "$dist" && zip -qr Vantrel-1.1-win64.zip Vantrel)
echo "installation folder: $dist/Vantrel"
echo "zip: $dist/Vantrel-1.1-win64.zip"
