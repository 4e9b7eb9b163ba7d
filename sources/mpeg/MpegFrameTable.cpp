#include "sources/mpeg/MpegFrameTable.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "sources/mpeg/MpegHeader.h"
#include "sources/mpeg/MpegProbe.h"

namespace tl {
namespace {

// Reads headers through a window of the file, so that walking a long file costs one read per
// 64 KB rather than a seek and a read per frame.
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

// Side information of a Layer III frame: it and the header come before the frame's main data.
int SideInfoBytes(const StreamFormat& f) {
    if (f.version == 1) return f.channels == 2 ? 32 : 17;
    return f.channels == 2 ? 17 : 9;
}

// Layer III main data may begin this many bytes before its frame (the bit reservoir).
int MaxReservoirBytes(const StreamFormat& f) { return f.version == 1 ? 511 : 255; }

// Frames decoded only to fill the reservoir and the filters stay few even for the smallest frames.
constexpr int64_t kMaxPrerollFrames = 32;

bool Walk(FileReader& file, int64_t begin, int64_t end, MpegFrameTable& out) {
    if (file.Seek(begin, FileReader::kBegin) != begin) return false;
    int64_t p = FindFrameSync(file);
    if (p == FileReader::kSeekFailed) return true;

    StreamFormat last;        // the remembered frame
    bool takenBack = false;   // it no longer counts
    bool confirmed = false;
    std::unique_ptr<HeaderWindow> window(new (std::nothrow) HeaderWindow(file));
    if (!window) return false;
    while (p + 4 <= end) {
        uint8_t h[4];
        if (!window->Read(p, h)) break;
        StreamFormat f;
        const bool valid = ParseHeader(h, f);
        if (!valid || (!out.offsets.empty() && !SameStream(f, last))) {
            // The remembered frame was followed by something that is not its stream. Only once in
            // a row: a second stray sync would otherwise take back a frame no longer counted.
            if (!out.offsets.empty() && !takenBack) {
                out.offsets.pop_back();
                out.lengthSum -= last.frameBytes;
                out.rateSum -= last.kbps;
                takenBack = true;
            }
            if (file.Seek(p + 1, FileReader::kBegin) != p + 1) break;
            p = FindFrameSync(file);
            if (p == FileReader::kSeekFailed) break;
            continue;
        }
        // A frame cut off by the end (or by a trailing tag) does not decode.
        if (p + f.frameBytes > end) break;
        if (out.offsets.size() == 1 && !confirmed) {
            out.format = last;   // confirmed by a second frame
            confirmed = true;
        }
        out.offsets.push_back(p);
        out.lengthSum += f.frameBytes;
        out.rateSum += f.kbps;
        last = f;
        takenBack = false;
        p += f.frameBytes;
    }
    if (!confirmed) out = MpegFrameTable{};
    return true;
}

}  // namespace

bool WalkFrames(FileReader& file, int64_t begin, int64_t end, MpegFrameTable& out) {
    out = MpegFrameTable{};
    // The table of a long file is the one sizeable allocation here; without room for it the
    // caller falls back to estimates.
    try {
        return Walk(file, begin, end, out);
    } catch (const std::bad_alloc&) {
        out = MpegFrameTable{};
        return false;
    }
}

double MeanFrameBytes(const StreamFormat& f) {
    if (f.sampleRate <= 0) return 0;
    const double perKbit = f.layer == 1                        ? 48000.0
                           : (f.layer == 2 || f.version == 1) ? 144000.0
                                                              : 72000.0;
    return perKbit * f.kbps / f.sampleRate;
}

bool SeekPointForFrame(const MpegFrameTable& table, int64_t frame, MpegSeekPoint& out) {
    const auto count = static_cast<int64_t>(table.offsets.size());
    if (frame < 0 || frame >= count) return false;
    const auto& at = table.offsets;
    int64_t from = frame;
    if (frame > 0) {
        // The frame before the target fills the synthesis filter (and, in Layer III, the overlap
        // of its last granule into the target's first).
        from = frame - 1;
        if (table.format.layer == 3) {
            // ...and it needs its own reservoir: enough main data of the frames before it.
            const int overhead = 4 + 2 + SideInfoBytes(table.format);
            int64_t mainData = 0;
            while (from > 0 && mainData < MaxReservoirBytes(table.format) && frame - from < kMaxPrerollFrames) {
                --from;
                mainData += std::max<int64_t>(at[from + 1] - at[from] - overhead, 1);
            }
        } else if (table.format.layer == 1 && from > 0) {
            // A Layer I frame (384 samples) is shorter than the filter's 512-sample memory.
            --from;
        }
    }
    out.readFrom = at[from];
    out.keepFrom = at[frame];
    out.firstSample = frame * table.format.samplesPerFrame;
    return true;
}

}  // namespace tl
