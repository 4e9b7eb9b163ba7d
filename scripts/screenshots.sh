#!/usr/bin/env bash
# Screenshots of the main window under Xvfb, at "UiScale" 1 and 2, playing a generated track:
# docs/window-scale1.png and docs/window-scale2.png. Needs the built player (build/bin/cadenzo,
# or CADENZO=path), xvfb-run, sox, ffmpeg and xwininfo.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bin=$(realpath "${CADENZO:-build/bin/cadenzo}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/music" docs
sox -n -b 16 -r 44100 -c 2 "$work/music/01 Evening Tide.wav" synth 90 sine 220 sine 330 vol 0.4
sox -n -b 16 -r 44100 -c 2 "$work/music/02 Harbour Lights.wav" synth 5 sine 262 vol 0.4
sox -n -b 16 -r 22050 -c 1 "$work/music/03 Northern Road.wav" synth 5 sine 196 vol 0.4
track="$work/music"

shot() {   # scale, output png
  local scale=$1 out=$2 home="$work/home$1"
  mkdir -p "$home"
  # The window at the top-left corner of the screen, at the scale asked for.
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3]\r\n"UiScale"=dword:%08x\r\n"Window Left"=dword:00000000\r\n"Window Top"=dword:00000000\r\n\r\n' \
    "$scale" > "$home/registry.reg"
  TUNELUME_HOME="$home" BIN="$bin" TRACK="$track" OUT="$root/$out" \
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
      set -euo pipefail
      unset QT_QPA_PLATFORM
      "$BIN" --audio=null "$TRACK" 2>/dev/null &
      pid=$!
      for _ in $(seq 100); do
        xwininfo -name Tunelume >/dev/null 2>&1 && break
        sleep 0.1
      done
      # A few seconds of play, so the time, the seek bar and the meter show something.
      sleep 4
      info=$(xwininfo -name Tunelume)
      x=$(awk "/Absolute upper-left X/ {print \$4}" <<<"$info")
      y=$(awk "/Absolute upper-left Y/ {print \$4}" <<<"$info")
      w=$(awk "/Width:/ {print \$2}" <<<"$info")
      h=$(awk "/Height:/ {print \$2}" <<<"$info")
      ffmpeg -loglevel error -y -f x11grab -video_size "${w}x${h}" -i "$DISPLAY+$x,$y" -frames:v 1 "$OUT"
      kill -TERM "$pid"
      wait "$pid"
    '
  echo "$out"
}

shot 1 docs/window-scale1.png
shot 2 docs/window-scale2.png
