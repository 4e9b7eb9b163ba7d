/*
 * Adds up an AAC file's samples by hopping from frame header to frame header, without reading the
 * audio between. A bounded scan past any tag block finds the first header, which fixes the rate.
 * The walk then restarts there and counts.
 */
#include "plugins/av/AdtsLength.h"

namespace tlav {

namespace {
constexpr int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
// How far past the start (and an ID3v2 block) the first frame is looked for.
constexpr int kSyncSearch = 8192;

// The mask ignores the version and CRC bits but wants zero layer bits: 0xF1 and 0xF9 pass, MP3's
// 0xFB fails.
bool IsHeader(const uint8_t* h) { return h[0] == 0xFF && (h[1] & 0xF6) == 0xF0; }
}  // namespace

AdtsLength MeasureAdts(const std::function<int64_t(int64_t, uint8_t*, int64_t)>& readAt, int64_t maxFrames) {
    AdtsLength out;
    int64_t pos = 0;
    uint8_t id3[10];
    if (readAt(0, id3, 10) == 10 && id3[0] == 'I' && id3[1] == 'D' && id3[2] == '3') {
        // Seven bits count in each byte: 00 00 02 01 gives 2 * 128 + 1 = 257.
        const int64_t size = (int64_t(id3[6] & 0x7F) << 21) | (int64_t(id3[7] & 0x7F) << 14) |
                             (int64_t(id3[8] & 0x7F) << 7) | int64_t(id3[9] & 0x7F);
        pos = 10 + size + ((id3[5] & 0x10) ? 10 : 0);   // a footer follows when flagged
    }
    uint8_t search[kSyncSearch];
    const int64_t got = readAt(pos, search, kSyncSearch);
    int64_t at = -1;
    for (int64_t i = 0; i + 7 <= got; ++i)
        if (IsHeader(search + i)) {
            at = pos + i;
            break;
        }
    if (at < 0) return out;
    const int rateIndex = (search[at - pos + 2] >> 2) & 0x0F;
    if (rateIndex >= int(std::size(kRates))) return out;
    out.sampleRate = kRates[rateIndex];
    for (int64_t n = 0; n < maxFrames; ++n) {
        uint8_t h[7];
        if (readAt(at, h, 7) != 7 || !IsHeader(h)) break;
        const int64_t length = (int64_t(h[3] & 0x03) << 11) | (int64_t(h[4]) << 3) | (h[5] >> 5);
        // The length includes the header; a 0 let through would count the same frame up to
        // maxFrames times.
        if (length < 7) break;
        out.samples += 1024 * ((h[6] & 0x03) + 1);
        at += length;
    }
    return out;
}

}  // namespace tlav
