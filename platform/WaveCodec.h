#pragma once
// Converts WAVE data of any format tag that libavcodec decodes (PCM of any width, IEEE float,
// A-law, mu-law, IMA and MS ADPCM, GSM 6.10, ...) to 8- or 16-bit PCM, in the shape of the
// handheld's audio compression manager: suggest a PCM format, open a non-real-time stream, tell
// the source size for an output size, convert one chunk, reset, close.
//
// Threads: one stream is used by one thread at a time (the decode thread; Open/Close on the
// user-interface thread while stopped).
#include <cstdint>
#include <memory>
#include <span>

#include "platform/AudioDevice.h"

namespace tl {

// The fields of a "fmt " chunk body; extra holds the bytes after cbSize (codec data).
struct WaveFormat {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    std::span<const uint8_t> extra;   // view into the chunk body
    // WAVE_FORMAT_EXTENSIBLE resolved to its sub-format's tag (0xFFFE otherwise kept).
    uint16_t EffectiveTag() const;
    // Parses a chunk body of at least 14 bytes (16 for bits); false when too short.
    static bool Parse(std::span<const uint8_t> body, WaveFormat& out);
};

class WaveCodec {
public:
    WaveCodec();
    ~WaveCodec();
    WaveCodec(const WaveCodec&) = delete;
    WaveCodec& operator=(const WaveCodec&) = delete;

    // The PCM format the source converts to: same channels and rate; 8-bit PCM stays 8-bit, every
    // other format becomes 16-bit. False when no decoder handles the source.
    static bool SuggestPcm(std::span<const uint8_t> fmtBody, PcmFormat& out);

    bool Open(std::span<const uint8_t> fmtBody, const PcmFormat& out);
    // Largest source byte count whose conversion yields at most outputBytes (whole blocks), after
    // any output still held back; 0 when not even one block fits. Never more than the whole blocks
    // that fit in 4096 bytes, the WAV source's read size. (A codec whose block length only
    // decoding tells is asked one block at a time.)
    uint32_t SourceSizeFor(uint32_t outputBytes) const;
    // Converts one chunk: PCM-like formats in whole frames, compressed ones block by block (a short
    // last block decodes as the decoder can). Writes at most dstCapacity bytes, held-back output
    // first, and sets produced; output beyond dstCapacity is held back for the next call, so a call
    // with srcBytes 0 drains it. A block the decoder rejects is skipped; false only when the codec
    // cannot work at all (not open, out of memory).
    bool Convert(const uint8_t* src, uint32_t srcBytes, uint8_t* dst, uint32_t dstCapacity, uint32_t& produced);
    void Reset();
    void Close();
    bool IsOpen() const;
    // Converted bytes waiting for room (what a Convert with srcBytes 0 hands out first).
    uint32_t HeldBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tl
