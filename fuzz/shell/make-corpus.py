#!/usr/bin/env python3
# Writes the seed frames of command_list_fuzzer into fuzz/corpus/command_list_fuzzer: good lists,
# the empty list, and the refusals the reader knows (another tag, too long, odd, no closing double
# NUL).
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus", "command_list_fuzzer")


def frame(tag, payload, length=None):
    data = payload.encode('utf-16-le', 'surrogatepass')
    return struct.pack('<II', tag, len(data) if length is None else length) + data


seeds = {
    'two-paths.bin': frame(563, '/music/with space.mp3\0/music/"q"  two.ogg\0\0'),
    'empty-list.bin': frame(563, '\0\0'),
    'non-ascii.bin': frame(563, '/m/\u00e9t\u00e9 \u6f22\u5b57 \U0001F3B5.wav\0http://r.example/s\0\0'),
    'undecodable-bytes.bin': frame(563, '/m/raw\udcff\udc80.mp3\0\0'),
    'embedded-empty.bin': frame(563, '/a\0\0/b\0\0'),
    'trailing-bytes.bin': frame(563, '/a\0\0') + b'tail',
    'other-tag.bin': frame(564, '/a\0\0'),
    'odd-length.bin': frame(563, '/a\0\0', 7),
    'no-double-nul.bin': frame(563, '/abc'),
    'too-long.bin': struct.pack('<II', 563, (1 << 20) + 2) + b'x' * 16,
    'short-header.bin': b'\x33\x02\x00',
}
for name, data in seeds.items():
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)
