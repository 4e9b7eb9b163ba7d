#!/usr/bin/env bash
# Makes the FLAC, Opus and AAC plug-in's test files in OUTDIR with ffmpeg, and ffmpeg's own decode of
# each as raw 16-bit little-endian PCM beside it (NAME.raw), the independent reference the plug-in
# is held to. The tones start and end away from zero so that the player trims no silence.
# Usage: make-av-fixtures.sh OUTDIR
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

# A rising sweep over steady tones: no stretch of it repeats, so a seek lands at one place only.
tone="0.25*sin(2*PI*(300*t+60*t*t)+1)+0.1*sin(2*PI*3000*t+0.3)|0.25*sin(2*PI*(500*t+45*t*t)+2)+0.05*sin(2*PI*5000*t+1)"
ff -f lavfi -i "aevalsrc=${tone}:s=44100:d=3" -c:a pcm_s16le source.wav
tags=(-metadata "title=Título ☃" -metadata "artist=The Testers" -metadata "album=Plug-in Sessions"
      -metadata "track=3/12" -metadata "date=2024" -metadata "genre=Test")

ff -i source.wav "${tags[@]}" -c:a flac tone.flac
ff -i source.wav "${tags[@]}" -c:a libopus -b:a 96k tone.opus
ff -i source.wav "${tags[@]}" -c:a aac -b:a 128k tone.m4a
# ADTS holds no tags of its own: an ID3v2 block ahead of the frames carries them.
ff -i source.wav "${tags[@]}" -c:a aac -b:a 128k -write_id3v2 1 -f adts tone.aac
# Mono at another rate, and six channels the plug-in mixes down to two.
ff -f lavfi -i "aevalsrc=0.4*sin(2*PI*330*t+0.7):s=22050:d=1" -c:a flac mono.flac
ff -f lavfi -i "aevalsrc=0.2*sin(2*PI*200*t+1)|0.2*sin(2*PI*300*t+1)|0.2*sin(2*PI*400*t+1)|0.1*sin(2*PI*50*t+1)|0.2*sin(2*PI*500*t+1)|0.2*sin(2*PI*600*t+1):s=48000:d=1:c=5.1" \
  -c:a flac surround.flac
# 24-bit samples come out as 16-bit ones.
ff -i source.wav -c:a flac -sample_fmt s32 -bits_per_raw_sample 24 deep.flac

for f in tone.flac tone.opus tone.m4a tone.aac mono.flac deep.flac; do
  ff -i "$f" -f s16le -c:a pcm_s16le "$f.raw"
done
ff -i surround.flac -ac 2 -f s16le -c:a pcm_s16le surround.flac.raw
