#!/usr/bin/env bash
# Redraws the built-in artwork into resources/ and its preview into docs/artwork-preview.png.
# Usage: make-artwork.sh [BUILD_DIR]   (default: build; configured with the interface on)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
[ -f "$dir/CMakeCache.txt" ] || cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUNELUME_GUI=ON >/dev/null
cmake --build "$dir" --target make_artwork
mkdir -p docs
QT_QPA_PLATFORM=offscreen "$dir/bin/make_artwork" resources docs/artwork-preview.png
echo "artwork written to resources/ and docs/artwork-preview.png"
