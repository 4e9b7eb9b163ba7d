#!/usr/bin/env bash
# Remakes the seeds of av_file_fuzzer in fuzz/corpus/av_file_fuzzer: a 0.3-second file of each type
# made by ffmpeg, behind the byte that picks its type (low two bits: 0 flac, 1 opus, 2 m4a, 3 aac).
set -euo pipefail
cd "$(dirname "$0")/../corpus/av_file_fuzzer"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
ff -f lavfi -i "aevalsrc=0.3*sin(2*PI*440*t+1)|0.3*sin(2*PI*660*t):s=8000:d=0.3" -metadata title=Seed -c:a flac "$t/a.flac"
ff -f lavfi -i "aevalsrc=0.3*sin(2*PI*440*t+1):s=48000:d=0.3" -metadata title=Seed -c:a libopus -b:a 16k "$t/a.opus"
ff -f lavfi -i "aevalsrc=0.3*sin(2*PI*440*t+1):s=8000:d=0.3" -metadata title=Seed -c:a aac -b:a 16k "$t/a.m4a"
ff -f lavfi -i "aevalsrc=0.3*sin(2*PI*440*t+1):s=8000:d=0.3" -c:a aac -b:a 16k -f adts "$t/a.aac"
printf '\x10' | cat - "$t/a.flac" > flac
printf '\x11' | cat - "$t/a.opus" > opus
printf '\x12' | cat - "$t/a.m4a" > m4a
printf '\x13' | cat - "$t/a.aac" > aac
