#pragma once
// Push-style Ogg Vorbis decoding for internet radio: the caller owns the byte stream and hands it
// over 4096 bytes at a time; the decoder frames pages, reads the three headers of each logical
// stream (chained streams are crossed inside DecodePcm) and writes 16-bit interleaved PCM straight
// into the caller's buffer. Samples that do not fit wait inside the decoder, not in a copy.
//
// Calling protocol:
//   OggStreamDecoder d;                        // InputSize() == 4096
//   write n <= 4096 stream bytes to d.InputWindow(); d.SetInputSize(n);
//   if (!d.Begin()) -> not Ogg Vorbis: give up on this stream
//   d.GetInfo() -> channels, rate, nominal bit rate
//   loop:
//     if (d.InputSize() != 0) { write n <= InputSize() bytes to d.InputWindow(); d.SetInputSize(n); }
//     switch (d.DecodePcm(dst, capacity, written)) {...}   // written bytes are valid in every case
//     if (auto t = OggStreamTitle(d.ReadComments())) announce *t;
// Every call leaves InputSize() set for the next round: 4096 when it wants more bytes, 0 when it
// has samples waiting and must be called again without new input. The window is valid until the
// next call on the decoder. SetInputSize(0) before DecodePcm also means "no new input".
//
// Thread: one thread at a time (the stream's decode thread). Hostile input never makes it read
// or write out of bounds, allocate without limit or loop without consuming input.
#include <cstdint>
#include <memory>
#include <span>

#include "sources/ogg/VorbisComments.h"

namespace tl {

struct OggStreamInfo {
    int version = 0;
    int channels = 0;
    long rate = 0;
    long bitrateUpper = 0;
    long bitrateNominal = 0;   // bits per second; kbps = nominal / 1000
    long bitrateLower = 0;
    long bitrateWindow = 0;
};

class OggStreamDecoder {
public:
    static constexpr uint32_t kWindowBytes = 4096;

    enum Result : int {
        // More input needed (InputSize() != 0), or, with InputSize() == 0, a new logical
        // stream's headers were read: take its comments and call again without input.
        kNeedInput = 0,
        kFull = 1,         // destination full; call again with no new input
        kError = -2,       // framing or header error: the stream cannot go on
    };

    OggStreamDecoder();
    ~OggStreamDecoder();
    OggStreamDecoder(const OggStreamDecoder&) = delete;
    OggStreamDecoder& operator=(const OggStreamDecoder&) = delete;

    // Where the next stream bytes go (InputSize() bytes of room when it is not 0).
    std::span<uint8_t> InputWindow();
    uint32_t InputSize() const;
    // The number of bytes written to the window (at most its size; more is cut).
    void SetInputSize(uint32_t bytes);

    // Takes the first page and the identification header from the input (and as many further
    // headers as it holds). False when the bytes do not start an Ogg Vorbis stream; the decoder
    // is then ready for another Begin.
    bool Begin();
    // The current logical stream's Vorbis info (zeros before Begin succeeded).
    OggStreamInfo GetInfo() const;
    // The comments of the current logical stream the first time they are asked for after its
    // headers were read; empty slots on later calls until the next logical stream begins.
    VorbisCommentSlots ReadComments();
    // Decodes into dst (whole frames only). written is set to the bytes produced in every case.
    // Samples waiting from an earlier call are delivered first.
    Result DecodePcm(std::span<uint8_t> dst, uint32_t& written);

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace tl
