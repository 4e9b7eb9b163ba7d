#include "sources/mpeg/MpegDecodePass.h"

#include "sources/mpeg/MpegHeader.h"

namespace tl {

DecodePassResult RunMpegDecodePass(const uint8_t* data, size_t held, const StreamFormat& stream,
                                   MpegDecodeStep& decoder, PcmTarget& out, size_t discardBefore) {
    // A buffer with less room than one stereo sample counts as full, so every step that has
    // samples to write makes progress.
    constexpr uint32_t kMinSpace = 4;
    size_t c = 0;
    bool pending = false;
    if (!decoder.Ready()) return {c, DecodePassResult::kNoDecoder};
    while (!out.StopRequested()) {
        if (!out.EnsureSpace(kMinSpace)) return {c, DecodePassResult::kInterrupted};

        size_t len = 0;
        if (!pending) {
            if (held - c < 4 || !IsFrameSync(data + c)) {
                for (;;) {
                    if (held - c < 4) return {c, DecodePassResult::kNeedInput};
                    StreamFormat f;
                    if (ParseHeader(data + c, f) && SameStream(f, stream)) break;
                    ++c;
                }
            }
            len = held - c;
        }

        size_t consumed = 0;
        size_t produced = 0;
        if (!pending && c < discardBefore) {
            // Room for a whole frame of any layer, so nothing of it is left pending.
            uint8_t scratch[1152 * 2 * 2];
            const auto r = decoder.Decode(data + c, len, scratch, sizeof scratch, consumed, produced);
            c += consumed;
            if (r == MpegDecoder::kNeedInput) return {c, DecodePassResult::kNeedInput};
            if (r == MpegDecoder::kFatal && !decoder.Reset()) return {c, DecodePassResult::kNoDecoder};
            if (r == MpegDecoder::kFatal || r == MpegDecoder::kRecoverable) ++c;
            continue;
        }
        const auto r = decoder.Decode(len ? data + c : nullptr, len, out.WritePos(), out.BytesFree(), consumed, produced);
        c += consumed;
        out.Written(static_cast<uint32_t>(produced));
        switch (r) {
        case MpegDecoder::kFrame:
            pending = false;
            break;
        case MpegDecoder::kOutputFull:
            pending = true;
            break;
        case MpegDecoder::kFatal:
            if (!decoder.Reset()) return {c, DecodePassResult::kNoDecoder};
            pending = false;
            ++c;
            break;
        case MpegDecoder::kRecoverable:
            ++c;
            break;
        case MpegDecoder::kNeedInput:
            // With nothing pending the input ends inside a frame; with samples pending that the
            // decoder no longer has (it was recreated), just carry on.
            if (!pending) return {c, DecodePassResult::kNeedInput};
            pending = false;
            break;
        }
    }
    return {c, DecodePassResult::kInterrupted};
}

}  // namespace tl
