#!/usr/bin/env bash
# Regenerates the compressed WAV fixtures and ffmpeg's own decode of each (raw s16le).
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
sox -n -r 8000 -c 2 -b 16 "$tmp/stereo.wav" synth 0.5 sine 440 sine 660
sox -n -r 8000 -c 1 -b 16 "$tmp/mono.wav" synth 0.5 sine 523
for item in "ima_stereo_8k adpcm_ima_wav stereo" "ms_stereo_8k adpcm_ms stereo" "ima_mono_8k adpcm_ima_wav mono"; do
  set -- $item
  ffmpeg -v error -y -i "$tmp/$3.wav" -c:a "$2" -fflags +bitexact -flags:a +bitexact "$1.wav"
  ffmpeg -v error -y -i "$1.wav" -f s16le -c:a pcm_s16le "$1.s16"
done
rm -rf "$tmp"
