#!/usr/bin/env bash
# Screenshots of the lyrics under Xvfb, one per sentence mode, one with comparison texts and one
# with word tags sung: docs/lyrics-*.png. Needs the built player (build/bin/cadenzo, or
# CADENZO=path), sox and what scripts/grab-window.sh needs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bin=$(realpath "${CADENZO:-build/bin/cadenzo}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/music" docs

# One track with lyrics of our own; the comparison texts follow "`", the word tags are "<mm:ss.xx>".
sox -n -b 16 -r 22050 -c 1 "$work/music/Lantern Song.wav" synth 30 sine 220 vol 0.3
{ printf '\xff\xfe'; printf '%s\n' \
  '[ti:Lantern Song]' \
  '[00:00.50]Light the lantern by the door`Allume la lanterne' \
  '[00:02.00]Wind is walking on the shore`Le vent marche sur la rive' \
  '[00:03.50]<00:03.50>Every <00:04.50>window <00:05.50>holds <00:06.50>a <00:07.00>star`Chaque fenêtre tient une étoile' \
  '[00:08.00]Sing it softly, sing it far`Chante-la doucement' \
  '[00:09.50]Morning keeps us where we are`Le matin nous garde' \
  '[00:11.00]Light the lantern by the door`Allume la lanterne' \
  '[00:12.50]Home is never very far`La maison n'"'"'est jamais loin' \
  | iconv -f UTF-8 -t UTF-16LE; } > "$work/music/Lantern Song.lrc"

take() {   # output png, "ShowMode", "SentenceMode", seconds of play before the picture
  local out=$1 show=$2 sentence=$3 wait=$4 home
  home=$(mktemp -d "$work/home.XXXX")
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3]\r\n"UiScale"=dword:00000001\r\n"Window Left"=dword:00000000\r\n"Window Top"=dword:00000000\r\n"ShowMode"=dword:%08x\r\n"SentenceMode"=dword:%08x\r\n\r\n' \
    "$show" "$sentence" > "$home/registry.reg"
  TUNELUME_HOME="$home" scripts/grab-window.sh Tunelume "$root/$out" "$wait" "$bin" --audio=null \
    "$work/music/Lantern Song.wav"
}

# Mid-way through the line with word tags: some of its words sung, the rest not yet.
take docs/lyrics-one-sentence.png 2 0 4.4
take docs/lyrics-scroll.png 2 1 8.6
take docs/lyrics-multi-sentence.png 2 2 2.6
take docs/lyrics-comparison.png 3 1 10.0
take docs/lyrics-word-highlight.png 2 1 4.4
