#pragma once
// The length of an ADTS AAC file. ADTS says nothing of it up front, and libavformat's guess from
// the first frames' bit rate can be off by several percent; the frame headers, each giving its
// frame's size and sample count, tell it exactly for a few reads per second of sound.
#include <cstdint>
#include <functional>

namespace tlav {

// readAt(offset, buffer, count): the bytes read there, fewer at the end of the file. Walks the
// frames from the first sync word at or after `from` (an ID3v2 block ahead of them is skipped),
// stopping at the first thing that is not a frame, after at most `maxFrames` frames. The samples
// counted and the sample rate of the first frame; 0 samples when no frame was found.
struct AdtsLength {
    int64_t samples = 0;
    int sampleRate = 0;
};
AdtsLength MeasureAdts(const std::function<int64_t(int64_t, uint8_t*, int64_t)>& readAt,
                       int64_t maxFrames = 4'000'000);

}  // namespace tlav
