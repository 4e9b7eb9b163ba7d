#include "sources/mpeg/MpegMeasure.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "sources/mpeg/MpegHeader.h"
#include "sources/mpeg/MpegProbe.h"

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

// Reads headers for the full scan through a window of the file, so that walking a long file
// costs one read per 64 KB rather than a seek and a read per frame.
class HeaderWindow {
public:
    explicit HeaderWindow(FileReader& file) : file_(file) {}
    bool Read(int64_t at, uint8_t h[4]) {
        if (at < start_ || at + 4 > start_ + int64_t(filled_)) {
            if (file_.Seek(at, FileReader::kBegin) != at) return false;
            uint32_t got = 0;
            if (!file_.Read(buf_, sizeof buf_, got)) return false;
            start_ = at;
            filled_ = got;
            if (got < 4) return false;
        }
        std::memcpy(h, buf_ + (at - start_), 4);
        return true;
    }

private:
    FileReader& file_;
    int64_t start_ = 0;
    uint32_t filled_ = 0;
    uint8_t buf_[65536];
};

}  // namespace

bool MeasureByEstimate(FileReader& file, MpegLength& out) {
    out = MpegLength{};
    if (file.Seek(0, FileReader::kBegin) != 0) return false;
    int64_t p = FindFrameSync(file);
    if (p == FileReader::kSeekFailed) return false;

    StreamFormat first;
    for (;;) {
        uint8_t h[4];
        if (!ReadAt(file, p, h, 4)) return false;
        if (ParseHeader(h, first)) {
            StreamFormat second;
            if (!ReadAt(file, p + first.frameBytes, h, 4)) return false;
            if (ParseHeader(h, second) && SameStream(first, second)) break;
        }
        if (file.Seek(p + 1, FileReader::kBegin) != p + 1) return false;
        p = FindFrameSync(file);
        if (p == FileReader::kSeekFailed) return false;
    }
    out.format = first;

    const int64_t size = file.Size();
    uint32_t frames = 0;
    if (!ReadVbrFrameCount(file, p, first, frames)) return false;
    // A count of 0, or one that leaves less than a header per frame, says nothing usable.
    if (frames != 0 && size / frames < 4) frames = 0;
    if (frames == 0) {
        // Constant bit rate: every byte of the file, tags included, counts as frame data.
        out.totalSamples = (size / first.frameBytes) * first.samplesPerFrame;
    } else {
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

bool MeasureByScan(FileReader& file, MpegLength& out) {
    out = MpegLength{};
    if (file.Seek(0, FileReader::kBegin) != 0) return false;
    int64_t p = FindFrameSync(file);
    if (p == FileReader::kSeekFailed) return false;

    int64_t count = 0;
    int64_t lengthSum = 0;
    int64_t rateSum = 0;
    StreamFormat last;        // the remembered frame
    bool takenBack = false;   // it no longer counts
    std::unique_ptr<HeaderWindow> window(new (std::nothrow) HeaderWindow(file));
    if (!window) return false;
    for (;;) {
        uint8_t h[4];
        if (!window->Read(p, h)) break;
        StreamFormat f;
        if (!ParseHeader(h, f) || (count > 0 && !SameStream(f, last))) {
            // Take the remembered frame back: it was followed by something that is not its stream.
            // Only once: taking the same frame back again for the next stray sync would subtract
            // a frame that is no longer counted, and the averages could even turn negative.
            if (count > 0 && !takenBack) {
                --count;
                lengthSum -= last.frameBytes;
                rateSum -= last.kbps;
                takenBack = true;
            }
            if (file.Seek(p + 1, FileReader::kBegin) != p + 1) break;
            p = FindFrameSync(file);
            if (p == FileReader::kSeekFailed) break;
            continue;
        }
        if (count == 1) out.format = last;   // confirmed by a second frame
        ++count;
        lengthSum += f.frameBytes;
        rateSum += f.kbps;
        last = f;
        takenBack = false;
        p += f.frameBytes;
    }
    // A single frame never confirmed its stream: nothing to play.
    if (count == 0 || out.format.sampleRate == 0) return false;
    out.format.frameBytes = static_cast<int32_t>(lengthSum / count);
    out.format.kbps = static_cast<int32_t>(std::trunc(double(rateSum) / double(count) + 0.5));
    out.totalSamples = count * out.format.samplesPerFrame;
    return file.Seek(0, FileReader::kBegin) == 0;
}

}  // namespace tl
