#!/usr/bin/env bash
# Installs what is needed, builds the player and plays a demo track with its lyrics. Without a
# display the player runs headless; without a sound card it plays into the Null device.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target player -j "$(nproc)"
demo=$(bash scripts/make-demo.sh build/demo)
export TUNELUME_HOME=${TUNELUME_HOME:-$PWD/build/home}
exec build/bin/cadenzo "$@" "$demo"
