#!/usr/bin/env bash
# Makes the seeds of the Ogg fuzz targets from short files made with sox and oggenc: a mono and a
# stereo file, one with many comments and a chain of two logical streams. The file fuzzer's seeds
# start with two bytes of seek position.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
files="$here/../corpus/ogg_file_fuzzer"
streams="$here/../corpus/ogg_stream_fuzzer"
mkdir -p "$files" "$streams"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
enc() {  # name rate channels seconds serial [oggenc options...]
  local name=$1 rate=$2 ch=$3 secs=$4 serial=$5
  shift 5
  sox -n -b 16 -r "$rate" -c "$ch" "$tmp/$name.wav" synth "$secs" sine 440 2>/dev/null
  oggenc -Q -q -1 -s "$serial" "$@" -o "$tmp/$name.ogg" "$tmp/$name.wav"
}
enc mono 8000 1 0.3 1
enc stereo 11025 2 0.2 2 -a Band -t Song
enc tagged 8000 1 0.1 3 -c "title=lower" -c "ARTIST=x" -c "ARTIST=y" -c "TRACKNUMBER=3/12" -c "COMMENT =skip"
enc second 8000 1 0.2 4 -a Other -t Next
cat "$tmp/mono.ogg" "$tmp/second.ogg" > "$tmp/chain.ogg"
for n in mono stereo tagged chain; do
  { printf '\xf4\x01'; cat "$tmp/$n.ogg"; } > "$files/$n"
  # Stream seeds: the bytes, then the piece size and the destination size (the fuzzer's integers
  # are taken from the end).
  { cat "$tmp/$n.ogg"; printf '\x00\x00\x0f\xff\x00\x00\x38\x00'; } > "$streams/$n"
done
