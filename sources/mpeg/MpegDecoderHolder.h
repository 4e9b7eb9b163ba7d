#pragma once
// The engine's holder of the live MpegDecoder (none while stopped) and of the equaliser record
// every new decoder takes. The decoder is created when the output is prepared, recreated after
// every seek and fatal decode error, and released at the end of playback.
//
// Threads: Create, Release, Reset and Decode run on the decode thread. SetEqualizer and
// GetEqualizer run on the user-interface thread; the holder's own lock (a leaf: it takes no other)
// keeps a decoder from being freed while its gains are recomputed.
#include <functional>
#include <memory>
#include <mutex>

#include "engine/Types.h"
#include "sources/mpeg/MpegDecodePass.h"
#include "sources/mpeg/MpegDecoder.h"

namespace tl {

class MpegDecoderHolder : public MpegDecodeStep {
public:
    using Factory = std::function<std::unique_ptr<MpegDecoder>()>;
    // factory: how decoders are made (tests hand in one that fails); empty = MpegDecoder::Create.
    explicit MpegDecoderHolder(Factory factory = {});

    // A new decoder for `channels` output channels (0: each frame's own), with the stored
    // equaliser. False when memory is short (no decoder then).
    bool Create(int channels);
    void Release();
    bool HasDecoder() const;

    // MpegDecodeStep. Without a decoder Decode consumes and produces nothing.
    bool Ready() const override { return HasDecoder(); }
    MpegDecoder::Result Decode(const uint8_t* in, size_t len, uint8_t* out, size_t space,
                               size_t& consumed, size_t& produced) override;
    // Only when a decoder exists: release it and create a fresh one with the same settings.
    bool Reset() override;

    void SetEqualizer(const EqualizerSettings& s);
    EqualizerSettings GetEqualizer() const;

private:
    Factory factory_;
    mutable std::mutex lock_;
    std::unique_ptr<MpegDecoder> decoder_;
    EqualizerSettings settings_;
    int channels_ = 0;
};

}  // namespace tl
