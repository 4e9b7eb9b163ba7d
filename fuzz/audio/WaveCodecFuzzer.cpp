// Hostile "fmt " chunks and data through the wave codec, the way the WAV source drives it.
// Input: 2 bytes little-endian fmt length, the fmt body, then the data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/WaveCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t fmtLen = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
    const std::span<const uint8_t> fmt(data + 2, fmtLen);
    tl::PcmFormat out;
    if (!tl::WaveCodec::SuggestPcm(fmt, out)) return 0;
    tl::WaveFormat f;
    tl::WaveFormat::Parse(fmt, f);
    // The WAV source refuses block sizes above 4096; keep the work per input small.
    if (f.blockAlign > 4096) return 0;
    tl::WaveCodec codec;
    if (!codec.Open(fmt, out)) return 0;
    const uint8_t* src = data + 2 + fmtLen;
    size_t left = std::min<size_t>(size - 2 - fmtLen, 32768);
    std::vector<uint8_t> dst(65536);
    for (int steps = 0; left > 0 && steps < 256; ++steps) {
        uint32_t want = codec.SourceSizeFor(4096);
        uint32_t room = 4096;
        if (want == 0) {
            want = std::max<uint32_t>(f.blockAlign, 1);
            room = static_cast<uint32_t>(dst.size());
        }
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>({want, 4096, left}));
        uint32_t produced = 0;
        if (!codec.Convert(src, n, dst.data(), room, produced)) break;
        if (produced > room) __builtin_trap();
        src += n;
        left -= n;
        if (steps == 100) codec.Reset();
    }
    uint32_t produced = 0;
    codec.Convert(nullptr, 0, dst.data(), 4096, produced);
    return 0;
}
