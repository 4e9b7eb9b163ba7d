#include "sources/mpeg/MpegMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "sources/mpeg/MpegHeader.h"
#include "sources/mpeg/MpegProbe.h"
#include "sources/mpeg/MpegTags.h"

namespace tl {
namespace {

bool ReadAt(FileReader& file, int64_t at, uint8_t* buf, uint32_t count) {
    if (file.Seek(at, FileReader::kBegin) != at) return false;
    uint32_t got = 0;
    return file.Read(buf, count, got) && got == count;
}

uint32_t Be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The frame count of a Xing or VBRI header in the first frame; 0 when there is none. The lookup
// uses the MPEG-1 side-information sizes for MPEG-2.5 too, so such a header there is not seen.
bool ReadVbrFrameCount(FileReader& file, int64_t first, const StreamFormat& f, uint32_t& frames) {
    frames = 0;
    int sideInfo;
    if (f.version == 2) sideInfo = f.channels == 2 ? 17 : 9;
    else sideInfo = f.channels == 2 ? 32 : 17;
    const int64_t at = first + 4 + sideInfo;
    uint8_t tag[4];
    if (!ReadAt(file, at, tag, 4)) return false;
    uint8_t v[4];
    if (std::memcmp(tag, "Xing", 4) == 0) {
        uint8_t flags[4];
        if (!ReadAt(file, at + 4, flags, 4)) return false;
        // Without the frames flag the word that follows is not a frame count.
        if ((flags[3] & 1) == 0) return true;
        if (!ReadAt(file, at + 8, v, 4)) return false;
        frames = Be32(v);
    } else if (std::memcmp(tag, "VBRI", 4) == 0) {
        if (!ReadAt(file, at + 14, v, 4)) return false;
        frames = Be32(v);
    }
    return true;
}

// Whether the first frames all have the first one's bit rate (a few dozen small reads).
bool BitRateHolds(FileReader& file, int64_t p, int64_t end, const StreamFormat& first) {
    constexpr int kFramesLookedAt = 32;
    for (int i = 0; i < kFramesLookedAt; ++i) {
        StreamFormat f;
        uint8_t h[4];
        if (p + 4 > end || !ReadAt(file, p, h, 4) || !ParseHeader(h, f) || !SameStream(f, first)) return true;
        if (f.kbps != first.kbps) return false;
        p += f.frameBytes;
    }
    return true;
}

}  // namespace

bool MeasureByEstimate(FileReader& file, MpegLength& out, MpegFrameTable* table) {
    out = MpegLength{};
    MpegAudioSpan span;
    if (!FindAudioSpan(file, span)) return false;
    if (file.Seek(span.begin, FileReader::kBegin) != span.begin) return false;
    int64_t p = FindFrameSync(file);
    if (p == FileReader::kSeekFailed) return false;

    StreamFormat first;
    for (;;) {
        if (p + 4 > span.end) return false;
        uint8_t h[4];
        if (!ReadAt(file, p, h, 4)) return false;
        if (ParseHeader(h, first) && p + first.frameBytes + 4 <= span.end) {
            StreamFormat second;
            if (!ReadAt(file, p + first.frameBytes, h, 4)) return false;
            if (ParseHeader(h, second) && SameStream(first, second)) break;
        }
        if (file.Seek(p + 1, FileReader::kBegin) != p + 1) return false;
        p = FindFrameSync(file);
        if (p == FileReader::kSeekFailed) return false;
    }
    out.format = first;
    out.firstFrame = p;
    out.audioEnd = span.end;

    const int64_t size = span.end - p;   // the audio bytes
    uint32_t frames = 0;
    if (!ReadVbrFrameCount(file, p, first, frames)) return false;
    // A count of 0, or one that leaves less than a header per frame, says nothing usable.
    if (frames != 0 && size / frames < 4) frames = 0;
    if (frames == 0 && !BitRateHolds(file, p, span.end, first)) {
        // Variable bit rate without a header that counts the frames: no estimate from the first
        // frame comes near, so walk them all (the table then serves seeking too).
        MpegFrameTable walked;
        if (WalkFrames(file, p, span.end, walked) && !walked.Empty() && SameStream(walked.format, first)) {
            const auto count = static_cast<int64_t>(walked.offsets.size());
            out.totalSamples = count * first.samplesPerFrame;
            out.format.frameBytes = static_cast<int32_t>(walked.lengthSum / count);
            out.format.kbps = static_cast<int32_t>(std::trunc(double(walked.rateSum) / double(count) + 0.5));
            if (table) *table = std::move(walked);
            return file.Seek(0, FileReader::kBegin) == 0;
        }
    }
    if (frames == 0) {
        // Constant bit rate: padded and unpadded frames average to the mean length, so dividing by
        // the first frame's length would count a frame too many every few hundred.
        const double mean = MeanFrameBytes(first);
        const auto count = static_cast<int64_t>(std::floor(double(size) / mean + 0.5));
        out.totalSamples = std::max<int64_t>(count, 1) * first.samplesPerFrame;
    } else {
        out.fromVbrHeader = true;
        out.totalSamples = int64_t{frames} * first.samplesPerFrame;
        out.format.frameBytes = static_cast<int32_t>(size / frames);
        const uint64_t seconds = uint64_t{frames} * first.samplesPerFrame / first.sampleRate;
        if (seconds > 0) {
            out.format.kbps = static_cast<int32_t>((uint64_t(size) * 8 / seconds + 500) / 1000);
        } else {
            // Under a second: whole seconds would divide by zero, so use the exact duration.
            const double exact = double(frames) * first.samplesPerFrame / first.sampleRate;
            out.format.kbps = static_cast<int32_t>(std::trunc(double(size) * 8 / exact / 1000 + 0.5));
        }
    }
    return file.Seek(0, FileReader::kBegin) == 0;
}

bool MeasureByScan(FileReader& file, MpegLength& out, MpegFrameTable* table) {
    out = MpegLength{};
    MpegAudioSpan span;
    if (!FindAudioSpan(file, span)) return false;
    MpegFrameTable walked;
    if (!WalkFrames(file, span.begin, span.end, walked) || walked.Empty()) return false;
    const auto count = static_cast<int64_t>(walked.offsets.size());
    out.format = walked.format;
    out.format.frameBytes = static_cast<int32_t>(walked.lengthSum / count);
    out.format.kbps = static_cast<int32_t>(std::trunc(double(walked.rateSum) / double(count) + 0.5));
    out.totalSamples = count * out.format.samplesPerFrame;
    out.firstFrame = walked.offsets.front();
    out.audioEnd = span.end;
    if (table) *table = std::move(walked);
    return file.Seek(0, FileReader::kBegin) == 0;
}

}  // namespace tl
