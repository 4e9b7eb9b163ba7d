// Hostile bytes through the push decoder, handed over the way the stream playback does: the sizes
// of the pieces and of the destination come from the fuzzer, comments and info are read after
// every call. Every call with input consumes it; calls without input only move decoded samples,
// so the number of calls is bounded by the output.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sources/ogg/OggStreamDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    const uint32_t dstBytes = fdp.ConsumeIntegralInRange<uint32_t>(2048, 65536);
    const uint32_t chunk = fdp.ConsumeIntegralInRange<uint32_t>(1, 4096);
    const std::vector<uint8_t> stream = fdp.ConsumeRemainingBytes<uint8_t>();
    size_t pos = 0;
    tl::OggStreamDecoder d;
    auto feed = [&] {
        const std::span<uint8_t> w = d.InputWindow();
        const size_t n = std::min({w.size(), static_cast<size_t>(d.InputSize()), static_cast<size_t>(chunk),
                                   stream.size() - pos});
        if (n > 0) std::memcpy(w.data(), stream.data() + pos, n);
        pos += n;
        d.SetInputSize(static_cast<uint32_t>(n));
        return n;
    };
    feed();
    if (!d.Begin()) return 0;
    const tl::OggStreamInfo info = d.GetInfo();
    if (info.channels <= 0) std::abort();
    std::vector<uint8_t> dst(dstBytes);
    for (int calls = 0; calls < 20000; ++calls) {
        if (d.InputSize() != 0 && feed() == 0) break;
        uint32_t written = 0;
        const tl::OggStreamDecoder::Result r = d.DecodePcm(dst, written);
        if (written > dst.size()) std::abort();
        (void)tl::OggStreamTitle(d.ReadComments());
        (void)d.GetInfo();
        if (r == tl::OggStreamDecoder::kError) break;
    }
    return 0;
}
