#!/usr/bin/env bash
# Screenshots of the "Options" sheet under Xvfb, one per page: docs/options-*.png. Needs the built
# tool (build/tests/bin/options_shots, or SHOTS=path) and xvfb-run. The tool runs from a folder of
# its own with the decoder plug-ins that were built (build/bin/*.so, or PLUGINS=folder), so the
# "Plug-ins" page lists them; its settings and the desktop's association files stay in that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${SHOTS:-build/tests/bin/options_shots}")
plugins=${PLUGINS:-build/bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs "$work/prog" "$work/home" "$work/data" "$work/config"
cp "$bin" "$work/prog/options_shots"
if compgen -G "$plugins/*.so" >/dev/null; then cp "$plugins"/*.so "$work/prog/"; fi
# Ticked rows on the "Associations" page: the player already opens MP3 and M3U files.
printf '[Default Applications]\naudio/mpeg=tunelume.desktop\naudio/x-mpegurl=tunelume.desktop\n' \
  > "$work/config/mimeapps.list"
TUNELUME_HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  TUNELUME_AUDIO=null TUNELUME_GST_SINK=fakesink BIN="$work/prog/options_shots" OUT="$(pwd)/docs" \
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c 'unset QT_QPA_PLATFORM; "$BIN" "$OUT" 2'
