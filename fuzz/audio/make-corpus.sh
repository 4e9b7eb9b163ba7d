#!/usr/bin/env bash
# Makes the seeds in fuzz/corpus/wave_codec_fuzzer: the fmt body and the first 1.5 KB of data of small WAV files made
# with ffmpeg, in the fuzzer's input layout (2-byte fmt length, fmt body, data).
set -euo pipefail
cd "$(dirname "$0")/../corpus/wave_codec_fuzzer"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
make_seed() {  # name codec rate channels
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=f=440:r=$3:d=0.2" -ac "$4" -c:a "$2" "$tmp/$1.wav"
  python3 - "$tmp/$1.wav" "$1" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
pos, fmt, data = 12, None, None
while pos + 8 <= len(b):
    cid, size = b[pos:pos+4], struct.unpack('<I', b[pos+4:pos+8])[0]
    body = b[pos+8:pos+8+size]
    if cid == b'fmt ': fmt = body
    if cid == b'data': data = body; break
    pos += 8 + size + (size & 1)
open(sys.argv[2], 'wb').write(struct.pack('<H', len(fmt)) + fmt + data[:1536])
PY
}
make_seed ima adpcm_ima_wav 8000 1
make_seed msadpcm adpcm_ms 11025 2
make_seed gsm libgsm_ms 8000 1
make_seed alaw pcm_alaw 8000 1
make_seed float pcm_f32le 8000 2
make_seed pcm24 pcm_s24le 8000 1
