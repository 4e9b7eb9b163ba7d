#!/usr/bin/env bash
# Makes the tracks the embedded-lyrics tests tag and play, in OUTDIR, with ffmpeg: four seconds of
# a tone as MP3, Ogg Vorbis, FLAC and M4A without any lyrics, and an Ogg and a FLAC file whose
# LYRICS comment ffmpeg wrote (a writer other than the TagLib the player reads with).
# Usage: make-embedded-fixtures.sh OUTDIR
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

# Away from zero at both ends, so the player trims no silence and plays the whole four seconds.
tone="0.3*sin(2*PI*440*t+1)|0.3*sin(2*PI*660*t+1)"
src=(-f lavfi -i "aevalsrc=${tone}:s=44100:d=4")
ff "${src[@]}" -c:a libmp3lame -b:a 64k -id3v2_version 0 -write_xing 1 tone.mp3
ff "${src[@]}" -c:a libvorbis -q:a 2 tone.ogg
ff "${src[@]}" -c:a flac tone.flac
ff "${src[@]}" -c:a aac -b:a 96k tone.m4a

plain=$'First plain line\nSecond plain line'
lrc=$'[ar:The Testers]\n[00:00.50]Timed one\n[00:01.50]Timed two`Zwei\n[00:02.50]Timed three'
ff -i tone.ogg -c copy -metadata "LYRICS=${plain}" plain-comment.ogg
ff -i tone.flac -c copy -metadata "LYRICS=${lrc}" lrc-comment.flac
