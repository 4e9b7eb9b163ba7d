#!/usr/bin/env bash
# Screenshots of the "Effect" sheet under Xvfb, one per page and the "Save Presets" dialog:
# docs/effect-*.png. Needs the built tool (build/tests/bin/effectsheet_shots, or SHOTS=path)
# and xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${SHOTS:-build/tests/bin/effectsheet_shots}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs
TUNELUME_HOME="$work" TUNELUME_AUDIO=null BIN="$bin" OUT="$(pwd)/docs" \
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c 'unset QT_QPA_PLATFORM; "$BIN" "$OUT" 2'
