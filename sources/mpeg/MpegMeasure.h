#pragma once
// Working out the format and length of an MPEG audio file without decoding it: by estimate (the
// first two frames and a Xing or VBRI header) or by walking every frame header. Both measure the
// audio between the tags only: from the first frame after any leading ID3v2 tags to the start of
// a trailing APE or ID3v1 tag.
//
// Threads: the caller's (the user-interface thread while opening, under the engine lock).
#include <cstdint>

#include "engine/FileReader.h"
#include "engine/Types.h"
#include "sources/mpeg/MpegFrameTable.h"

namespace tl {

struct MpegLength {
    StreamFormat format;        // frameBytes: the average frame length when known
    int64_t totalSamples = 0;   // per channel
    int64_t firstFrame = 0;     // file offset of the first frame
    int64_t audioEnd = 0;       // file offset where the trailing tags (or the file) begin
    bool fromVbrHeader = false; // the length is a Xing or VBRI header's frame count
};

// Both leave the reader at 0 on success. False on a failed seek, a short read, or when no two
// consecutive frames of one stream are found. table (optional) receives the frame table when the
// walk over every header was made: always by the scan; by the estimate only for a file whose first
// frames change bit rate without a Xing or VBRI header to count them (no estimate would hold).
bool MeasureByEstimate(FileReader& file, MpegLength& out, MpegFrameTable* table = nullptr);
bool MeasureByScan(FileReader& file, MpegLength& out, MpegFrameTable* table = nullptr);

}  // namespace tl
