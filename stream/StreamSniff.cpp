/*
 * Recognises MPEG audio by scanning offset by offset for two chained headers, and Ogg by its page
 * signature at byte 0.
 */
#include "stream/StreamSniff.h"

#include "sources/mpeg/MpegHeader.h"

namespace tl {

bool SniffMpeg(std::span<const uint8_t> bytes, StreamFormat& format) {
    const size_t n = bytes.size();
    for (size_t i = 0; i + 4 <= n; ++i) {
        StreamFormat f;
        if (!ParseHeader(bytes.data() + i, f) || f.frameBytes <= 0) continue;
        const size_t next = i + static_cast<size_t>(f.frameBytes);
        // A 417-byte frame at offset 100 needs its successor's header at 517, so 521 bytes; with
        // fewer, a later offset may still match.
        if (next + 4 > n) continue;
        StreamFormat g;
        if (!ParseHeader(bytes.data() + next, g) || !SameStream(f, g)) continue;
        if (f.version == 0 || f.layer == 0 || f.sampleRate == 0 || f.channels == 0) continue;
        format = f;
        return true;
    }
    return false;
}

bool LooksLikeOgg(std::span<const uint8_t> bytes) {
    return bytes.size() >= 5 && bytes[0] == 'O' && bytes[1] == 'g' && bytes[2] == 'g' && bytes[3] == 'S' && bytes[4] == 0;
}

}  // namespace tl
