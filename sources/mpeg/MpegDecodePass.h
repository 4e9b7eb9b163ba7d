#pragma once
// The decode pass: turns a block of held MPEG input into PCM in output buffers, frame by frame,
// resynchronising byte by byte after decode errors. The file source and the stream source share
// it; each supplies the output side (PcmTarget) and the decoder (MpegDecodeStep).
//
// Threads: the decode thread.
#include <cstddef>
#include <cstdint>

#include "engine/Types.h"
#include "sources/mpeg/MpegDecoder.h"

namespace tl {

// Where the pass writes PCM.
class PcmTarget {
public:
    virtual ~PcmTarget() = default;
    // Makes sure a current buffer with at least minBytes free exists: takes a free one (may block),
    // or hands the full one on and takes the next. False when the pass must return at once (a stop
    // or a seek is pending).
    virtual bool EnsureSpace(uint32_t minBytes) = 0;
    virtual uint8_t* WritePos() = 0;
    virtual uint32_t BytesFree() const = 0;
    virtual void Written(uint32_t bytes) = 0;
    virtual bool StopRequested() const = 0;
};

// The decoder the pass drives.
class MpegDecodeStep {
public:
    virtual ~MpegDecodeStep() = default;
    virtual bool Ready() const = 0;   // false when no decoder could be made
    virtual MpegDecoder::Result Decode(const uint8_t* in, size_t len, uint8_t* out, size_t space,
                                       size_t& consumed, size_t& produced) = 0;
    // A fresh decoder after a fatal error; false when none could be made.
    virtual bool Reset() = 0;
};

struct DecodePassResult {
    enum End {
        kNeedInput,     // the rest of the input holds no complete frame
        kInterrupted,   // stop or seek pending
        kNoDecoder,     // no decoder could be made (memory)
    };
    size_t consumed = 0;
    End end = kNeedInput;
};

// data[0..held) starting at a frame boundary or anywhere; `stream` gives the version, layer and
// sample rate to resynchronise on. A source at the end of its data appends MAD_BUFFER_GUARD zero
// bytes so that the last frame decodes too. Frames that start before data + discardBefore are
// decoded but their output is thrown away (they only prime the decoder after a seek).
DecodePassResult RunMpegDecodePass(const uint8_t* data, size_t held, const StreamFormat& stream,
                                   MpegDecodeStep& decoder, PcmTarget& out, size_t discardBefore = 0);

}  // namespace tl
