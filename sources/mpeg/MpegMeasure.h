#pragma once
// Working out the format and length of an MPEG audio file without decoding it: by estimate (the
// first two frames and a Xing or VBRI header) or by walking every frame header.
//
// Threads: the caller's (the user-interface thread while opening, under the engine lock).
#include <cstdint>

#include "engine/FileReader.h"
#include "engine/Types.h"

namespace tl {

struct MpegLength {
    StreamFormat format;        // frameBytes: the average frame length when known
    int64_t totalSamples = 0;   // per channel
};

// Both leave the reader at 0 on success. False on a failed seek, a short read, or when no two
// consecutive frames of one stream are found.
bool MeasureByEstimate(FileReader& file, MpegLength& out);
bool MeasureByScan(FileReader& file, MpegLength& out);

}  // namespace tl
