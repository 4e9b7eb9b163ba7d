// The WAV header walk over arbitrary bytes; when a file is accepted, its data is also run through
// the conversion the way the source's converted path does it (bounded; small output buffers so
// blocks larger than a buffer are held back and drained), so a hostile format record cannot make
// the codec read or write outside its buffers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/WaveCodec.h"
#include "sources/other/WavHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tl;
    std::span<const uint8_t> bytes(data, size);
    MemoryByteInput probeInput(bytes);
    const bool probed = ProbeWavFormat(probeInput);

    MemoryByteInput in(bytes);
    WavHeader h;
    if (!ParseWavHeader(in, h)) return 0;
    // Whatever the walk accepts the probe accepts too, and the data lies inside the input.
    if (!probed) __builtin_trap();
    if (h.dataStart < 0 || h.dataStart + static_cast<int64_t>(h.dataSize) > static_cast<int64_t>(size))
        __builtin_trap();
    if (h.out.bits != 8 && h.out.bits != 16) __builtin_trap();
    if (h.direct) return 0;

    WaveCodec codec;
    if (!codec.Open(h.fmtBody, h.out)) return 0;
    const uint32_t chunkCap = 4096 - 4096 % h.blockAlign;
    std::vector<uint8_t> out(2048);
    uint32_t consumed = 0;
    for (int step = 0; step < 256; ++step) {
        uint32_t want = codec.SourceSizeFor(static_cast<uint32_t>(out.size()));
        if (want == 0) want = h.blockAlign;   // a block larger than the buffer: its surplus is held
        want = std::min({want, h.dataSize - consumed, chunkCap});
        // An exact-size copy: the codec must not read past what it is given.
        std::vector<uint8_t> src(data + h.dataStart + consumed, data + h.dataStart + consumed + want);
        uint32_t produced = 0;
        if (!codec.Convert(src.data(), want, out.data(), static_cast<uint32_t>(out.size()), produced)) break;
        if (produced > out.size()) __builtin_trap();
        consumed += want;
        if (want == 0 && produced == 0) break;   // data and held output both done
    }
    return 0;
}
