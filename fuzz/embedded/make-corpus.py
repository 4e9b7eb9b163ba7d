#!/usr/bin/env python3
# Writes the seeds of embedded_lyrics_fuzzer into fuzz/corpus/embedded_lyrics_fuzzer: lyrics texts
# (LRC-shaped, plain, with carriage returns) and lists of timed pieces (lines, syllables with line
# breaks, pieces out of order or without a time), in the record form the target reads.
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus", "embedded_lyrics_fuzzer")
SEP = '\uffff'


def text(t):
    return '\ufffe' + t


def piece(ms, t):
    return struct.pack('<i', ms).decode('utf-16-le', 'surrogatepass') + t


def records(*rs):
    return SEP.join(rs).encode('utf-16-le', 'surrogatepass')


seeds = {
    'lrc-text.bin': records(text('[ar:Band]\r\n[00:01.00]One`Eins\r\n[00:02.50][00:04.00]Two')),
    'plain-text.bin': records(text('First line\nSecond line\n')),
    'cr-text.bin': records(text('One\rTwo\rThree')),
    'lines.bin': records(piece(500, 'Hello'), piece(1500, 'World'), piece(1000, 'between')),
    'syllables.bin': records(piece(1000, 'Hel'), piece(1250, 'lo\n'), piece(2000, 'Sec'), piece(2500, 'ond')),
    'two-lists.bin': records(piece(-2147483648, 'no time'), '', piece(300, '\nnext'), text('plain')),
    'offset-lrc.bin': records(text('[offset:-1e308]\n[00:01.00]gone'), text('fallback')),
}
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)
