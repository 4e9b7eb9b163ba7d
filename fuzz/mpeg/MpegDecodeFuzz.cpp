// The decode pass over hostile input: the stream format, the output channels and buffer size, the
// equaliser and the points where the input is split into blocks all come from the fuzzer. The work
// per input is bounded by the input's size (every pass either consumes input or ends the loop).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sources/mpeg/MpegDecodePass.h"
#include "sources/mpeg/MpegDecoderHolder.h"
#include "sources/mpeg/MpegHeader.h"

namespace {

// Counts what it is given and reuses one buffer.
class DiscardTarget final : public tl::PcmTarget {
public:
    explicit DiscardTarget(uint32_t size) : buf_(size) {}
    bool EnsureSpace(uint32_t minBytes) override {
        if (free_ < minBytes) free_ = static_cast<uint32_t>(buf_.size());
        return ++buffers_ < 200000;
    }
    uint8_t* WritePos() override { return buf_.data() + (buf_.size() - free_); }
    uint32_t BytesFree() const override { return free_; }
    void Written(uint32_t bytes) override {
        if (bytes > free_) std::abort();
        free_ -= bytes;
        total += bytes;
    }
    bool StopRequested() const override { return false; }
    uint64_t total = 0;

private:
    std::vector<uint8_t> buf_;
    uint32_t free_ = 0;
    uint32_t buffers_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    tl::StreamFormat stream;
    const uint8_t header[4] = {0xFF, in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
                               in.ConsumeIntegral<uint8_t>()};
    if (!tl::ParseHeader(header, stream)) stream = {1, 3, 2, 44100, 128, 417, 1152};
    const int channels = in.ConsumeIntegralInRange<int>(0, 2);
    const uint32_t outSize = in.ConsumeIntegralInRange<uint32_t>(1, 20000);
    tl::EqualizerSettings eq;
    eq.enabled = in.ConsumeBool() ? 1 : 0;
    eq.preamp = in.ConsumeIntegralInRange<int32_t>(-100, 200);
    for (int32_t& b : eq.bands) b = in.ConsumeIntegralInRange<int32_t>(-100, 200);
    const size_t blockSize = in.ConsumeIntegralInRange<size_t>(64, 16384);
    // Frames that start in the first `discard` bytes only prime the decoder, as after a seek.
    size_t discard = in.ConsumeIntegralInRange<size_t>(0, 4096);

    tl::MpegDecoderHolder holder;
    holder.SetEqualizer(eq);
    if (!holder.Create(channels)) return 0;
    DiscardTarget out(outSize);

    std::vector<uint8_t> held;
    held.reserve(blockSize + MAD_BUFFER_GUARD);
    for (;;) {
        // The next block ends at a point the fuzzer picks.
        const size_t room = blockSize - std::min(blockSize, held.size());
        const size_t want = in.ConsumeIntegralInRange<size_t>(0, room);
        const std::vector<uint8_t> next = in.ConsumeBytes<uint8_t>(want);
        held.insert(held.end(), next.begin(), next.end());
        const bool atEnd = in.remaining_bytes() == 0 && next.empty();
        if (atEnd) held.insert(held.end(), MAD_BUFFER_GUARD, 0);
        const tl::DecodePassResult r = tl::RunMpegDecodePass(held.data(), held.size(), stream, holder, out, discard);
        if (r.consumed > held.size()) std::abort();
        if (r.end != tl::DecodePassResult::kNeedInput || atEnd) break;
        // A full block that nothing could be taken from cannot grow: it ends as the source ends.
        if (r.consumed == 0 && held.size() >= blockSize) break;
        held.erase(held.begin(), held.begin() + static_cast<long>(r.consumed));
        discard -= std::min(discard, r.consumed);
    }
    return 0;
}
