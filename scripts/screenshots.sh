#!/usr/bin/env bash
# Screenshots of the main window under Xvfb, at "UiScale" 1 and 2, playing a generated track:
# docs/window-scale1.png and docs/window-scale2.png. Needs the built player (build/bin/cadenzo,
# or CADENZO=path), sox and what scripts/grab-window.sh needs.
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
  # A few seconds of play, so the time, the seek bar and the meter show something.
  TUNELUME_HOME="$home" scripts/grab-window.sh Tunelume "$root/$out" 4 "$bin" --audio=null "$track"
}

shot 1 docs/window-scale1.png
shot 2 docs/window-scale2.png

# The file chooser ("Find...") over a small music folder, with "Include sub-folders" ticked:
# docs/chooser.png. Needs build/tests/bin/chooser_show (or CHOOSER_SHOW=path).
chooser_shot() {
  local out=$1 music="$work/chooser/Music"
  local show
  show=$(realpath "${CHOOSER_SHOW:-build/tests/bin/chooser_show}")
  mkdir -p "$music/Live at the Harbour" "$music/Demos"
  sox -n -b 16 -r 44100 -c 2 "$music/01 Evening Tide.wav" synth 3 sine 220 vol 0.4
  sox -n -b 16 -r 22050 -c 1 "$music/02 Northern Road.wav" synth 1 sine 196 vol 0.4
  head -c 4200000 /dev/zero > "$music/03 Lanterns.mp3"
  head -c 3100000 /dev/zero > "$music/04 Salt and Cedar.ogg"
  printf '#EXTM3U\n01 Evening Tide.wav\n' > "$music/Evening.m3u"
  printf 'not music\n' > "$music/notes.txt"
  head -c 5600000 /dev/zero > "$music/Live at the Harbour/01 Opening.mp3"
  head -c 900 /dev/zero > "$music/Demos/sketch.mp3"
  scripts/grab-window.sh Find... "$root/$out" 1 "$show" --sub-folders "$music"
}

chooser_shot docs/chooser.png

# The "Effect" sheet's pages.
scripts/effectsheet-screenshots.sh
# The lyrics in each sentence mode.
"$root/scripts/screenshots-lyrics.sh"
