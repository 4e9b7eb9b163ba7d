#pragma once
// One libmad decoder for one playback: frame decoding through libmad's low-level API, the
// equaliser's subband stage between decoding and synthesis, and the conversion of libmad's
// fixed-point output to 16-bit PCM, with the samples that did not fit kept pending.
//
// Threads: Decode runs on the decode thread only. SetEqualizer may run on the user-interface
// thread at the same time (the gains are atomic words).
#include <cstddef>
#include <cstdint>
#include <memory>

#include <mad.h>

#include "effects/Equalizer.h"
#include "engine/Types.h"

namespace tl {

class MpegDecoder {
public:
    enum Result : int {
        kFrame = 0,          // a frame was decoded and written, or pending samples were flushed
        kNeedInput = 1,      // the input ends inside a frame
        kOutputFull = 2,     // samples are pending
        kRecoverable = -1,   // skip a byte and resynchronise
        kFatal = -2,         // as recoverable, but the decoder must be recreated
    };

    // Null when memory is short.
    static std::unique_ptr<MpegDecoder> Create();
    ~MpegDecoder();
    MpegDecoder(const MpegDecoder&) = delete;
    MpegDecoder& operator=(const MpegDecoder&) = delete;

    // Output channels: 0 gives each frame's own; 1 or 2 converts frames to that count (so a frame
    // of another mode cannot shift the interleaving of the device buffer).
    void SetOutputChannels(int channels) { outChannels_ = channels; }
    void SetEqualizer(const EqualizerSettings& s) { eq_.Set(s); }
    const SubbandEqualizer& Equalizer() const { return eq_; }

    // One step: flush pending samples, then decode at most one frame of in[0..len) into
    // out[0..space). libmad needs MAD_BUFFER_GUARD bytes after a frame before it decodes it.
    Result Decode(const uint8_t* in, size_t len, uint8_t* out, size_t space, size_t& consumed, size_t& produced);

    int PendingSamples() const { return pending_; }
    // Header of the last decoded frame.
    const mad_header& LastHeader() const { return frame_.header; }

private:
    MpegDecoder();
    int Channels() const;
    // n samples per channel starting at sample `from` of the last synthesised frame.
    void Convert(int from, int n, uint8_t* out) const;
    // As many of the pending samples as fit in out[0..space); returns the bytes written.
    size_t WritePending(uint8_t* out, size_t space);

    mad_stream stream_;
    mad_frame frame_;
    mad_synth synth_;
    SubbandEqualizer eq_;
    int outChannels_ = 0;
    int pending_ = 0;
};

}  // namespace tl
