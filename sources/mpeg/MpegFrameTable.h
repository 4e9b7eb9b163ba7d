#pragma once
// The table of frame offsets a seek lands by: built with the full scan's walk over every frame
// header between the tags, and looked up for the frame that holds a wanted sample, with a few
// frames before it to decode and throw away (Layer III takes bits from earlier frames, and every
// layer's synthesis filter carries state from one frame into the next).
//
// Threads: the caller's. WalkFrames moves the given reader (the caller keeps other users away).
#include <cstdint>
#include <vector>

#include "engine/FileReader.h"
#include "engine/Types.h"

namespace tl {

struct MpegFrameTable {
    std::vector<int64_t> offsets;   // file offset of every frame, in playing order
    StreamFormat format;            // the stream, from its first confirmed frame
    int64_t lengthSum = 0;          // bytes of the counted frames
    int64_t rateSum = 0;            // kbit/s of the counted frames, summed
    bool Empty() const { return offsets.empty(); }
};

// Walks the frame headers from the first sync at or after `begin`, counting only whole frames
// that end by `end`. A frame followed by an invalid header or by a header of another stream is
// taken back (once in a row) and the walk resynchronises from the next byte. False when the
// table cannot be held (memory) or the reader fails before the first frame; an empty table when
// no frame was found or no second frame confirmed the stream.
bool WalkFrames(FileReader& file, int64_t begin, int64_t end, MpegFrameTable& out);

// The mean length of a frame of this bit rate, padding included (what a constant-bit-rate stream
// averages to).
double MeanFrameBytes(const StreamFormat& f);

struct MpegSeekPoint {
    int64_t readFrom = 0;      // file offset where decoding starts
    int64_t keepFrom = 0;      // file offset of the first frame whose output is kept
    int64_t firstSample = 0;   // that frame's first sample: the position the listener hears
};

// The seek point of frame `frame` (counted from 0) of the table; false past the last frame.
bool SeekPointForFrame(const MpegFrameTable& table, int64_t frame, MpegSeekPoint& out);

}  // namespace tl
