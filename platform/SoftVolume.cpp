/*
 * Scales PCM samples by a gain per channel, as sample * g / 65536 rounded down, or copies them
 * when no channel used needs scaling. Source and destination may be the same buffer.
 */
#include "platform/SoftVolume.h"

#include <cstring>

namespace tl {

void ApplyVolume(const uint8_t* src, uint8_t* dst, uint32_t bytes, int channels, int bits, uint32_t volume) {
    const uint32_t left = volume & 0xFFFF;
    const uint32_t right = volume >> 16;
    if (channels < 1 || (left == 0xFFFF && (right == 0xFFFF || channels == 1))) {
        if (src != dst) std::memmove(dst, src, bytes);
        return;
    }
    auto gainOf = [&](int ch) -> int64_t { return (channels == 1 || ch % 2 == 0) ? left : right; };
    if (bits == 8) {
        for (uint32_t i = 0; i < bytes; ++i) {
            const int64_t g = gainOf(static_cast<int>(i % channels));
            const int s = static_cast<int>(src[i]) - 128;
            // Unsigned samples are centred on 128, so scaling works on the distance from it: 0 at
            // gain 0x8000 gives -128, then -64, stored as 64.
            dst[i] = static_cast<uint8_t>(((s * g) >> 16) + 128);
        }
        return;
    }
    const uint32_t samples = bytes / 2;
    for (uint32_t i = 0; i < samples; ++i) {
        const int64_t g = gainOf(static_cast<int>(i % channels));
        int16_t s;
        std::memcpy(&s, src + 2 * i, 2);
        // Unity on this channel passes the sample as it is; below unity scale by g / 65536.
        const int16_t out = g == 0xFFFF ? s : static_cast<int16_t>((s * g) >> 16);
        std::memcpy(dst + 2 * i, &out, 2);
    }
    // An odd last byte is no whole sample and is copied unscaled.
    if (bytes % 2 && src != dst) dst[bytes - 1] = src[bytes - 1];
}

}  // namespace tl
