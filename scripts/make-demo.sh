#!/usr/bin/env bash
# Writes a short demo album with lyrics into the given folder (default build/demo): a WAV with an
# LRC beside it, made with sox so that nothing is downloaded.
set -euo pipefail
out=${1:-build/demo}
mkdir -p "$out"
wav="$out/01 Tunelume Demo - Morning Scale.wav"
if [ ! -f "$wav" ]; then
  notes="C4 D4 E4 F4 G4 A4 B4 C5"
  parts=()
  for n in $notes; do
    f=$(mktemp --suffix=.wav)
    sox -n -r 44100 -b 16 -c 2 "$f" synth 1.5 pluck "$n" fade 0 1.5 0.3 vol 0.6
    parts+=("$f")
  done
  sox "${parts[@]}" "$wav"
  rm -f "${parts[@]}"
fi
cat > "$out/01 Tunelume Demo - Morning Scale.lrc" <<'LRC'
[ti:Morning Scale]
[ar:Tunelume Demo]
[00:00.00]Do, the morning starts
[00:01.50]Re, a ray of light
[00:03.00]Mi, I hum along`and the player follows
[00:04.50]Fa, far and near
[00:06.00]Sol, the sun is up
[00:07.50]La, the lines go by
[00:09.00]Ti, in time with the tune
[00:10.50]Do, and round again
LRC
echo "$out"
