#!/usr/bin/env bash
# Recreates the MPEG audio fixtures of this folder with Debian's sox, lame and ffmpeg
# (lame 3.100, ffmpeg 5.1). Run from anywhere: bash make-fixtures.sh
set -euo pipefail
# The noise is random: a re-run gives other bytes, and the numbers the tests expect must then be
# checked again (they were checked against an independent walk of the frame headers).
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A signal with tones and noise in both channels, so every subband carries something.
sox -n -r 44100 -b 16 -c 2 "$tmp/tones.wav" synth 1.0 sine 440 sine 1250 remix 1v0.4,2v0.3 1v0.3,2v0.4
sox -n -r 44100 -b 16 -c 2 "$tmp/noise.wav" synth 1.0 pinknoise vol 0.15
sox -m "$tmp/tones.wav" "$tmp/noise.wav" "$tmp/src.wav"
sox "$tmp/src.wav" "$tmp/half.wav" trim 0 0.5

# MPEG-1 Layer III, constant 128 kbit/s (lame writes an "Info" frame first).
lame --quiet --noreplaygain -b 128 "$tmp/src.wav" cbr128.mp3
# MPEG-1 Layer III, 48000 Hz at 128 kbit/s: every frame is exactly 384 bytes (seeking tests).
lame --quiet --noreplaygain -b 128 --resample 48 "$tmp/src.wav" cbr48k.mp3
# MPEG-1 Layer III, variable bit rate with a "Xing" frame.
lame --quiet --noreplaygain -V 4 "$tmp/src.wav" vbr.mp3
# MPEG-2 Layer III, 22050 Hz mono, 32 kbit/s.
lame --quiet --noreplaygain -m m -b 32 --resample 22.05 "$tmp/src.wav" mpeg2-22k.mp3
# MPEG-2.5 Layer III, 8000 Hz mono, variable bit rate (its "Xing" frame sits at the MPEG-2 offset).
lame --quiet --noreplaygain -m m -V 9 --resample 8 "$tmp/src.wav" mpeg25-8k.mp3
# MPEG-1 Layer II from ffmpeg's own encoder, 44100 Hz stereo, 96 kbit/s.
ffmpeg -v error -y -i "$tmp/src.wav" -c:a mp2 -b:a 96k -f mp2 layer2.mp2
# An ID3v2 tag in front (and an ID3v1 tag at the end), 64 kbit/s at 44100 Hz.
lame --quiet --noreplaygain -b 64 --resample 44.1 --add-id3v2 --pad-id3v2-size 300 \
  --tt "Front Tagged" --ta "Tunelume" --tl "Fixtures" --ty 2024 --tn 3 --tg Jazz \
  "$tmp/half.wav" id3v2.mp3
# Layer III inside a RIFF WAVE file with format tag 0x55.
ffmpeg -v error -y -i "$tmp/half.wav" -c:a libmp3lame -b:a 64k -f wav riff-wave.wav
ls -l cbr128.mp3 cbr48k.mp3 vbr.mp3 mpeg2-22k.mp3 mpeg25-8k.mp3 layer2.mp2 id3v2.mp3 riff-wave.wav
