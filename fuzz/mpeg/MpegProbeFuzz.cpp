// The content probe, the tag spans and both ways of measuring, on the input written to a file (they
// read files through FileReader). Checks that a successful measure gives a usable format that lies
// between the tags, and that the frame table and its seek points stay inside the audio.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/Text.h"
#include "sources/mpeg/MpegMeasure.h"
#include "sources/mpeg/MpegProbe.h"
#include "sources/mpeg/MpegTags.h"

namespace {

// The path is built once per process. The process id in the name keeps fuzzers running side by
// side from overwriting each other's input, and an unset or empty TMPDIR falls back to /tmp.
const std::string& InputPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/tl-mpeg-probe-" + std::to_string(getpid()) + ".bin";
    }();
    return path;
}

// Here ok is the measure's own result, not the condition under test: a failed measure is accepted
// and m is left unread, while a successful one must hold a usable format or the run aborts.
void Check(bool ok, const tl::MpegLength& m) {
    if (!ok) return;
    const tl::StreamFormat& f = m.format;
    if (f.version < 1 || f.version > 3 || f.layer < 1 || f.layer > 3 || f.channels < 1 || f.channels > 2 ||
        f.sampleRate < 8000 || f.samplesPerFrame <= 0 || f.frameBytes <= 0 || m.totalSamples < 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = InputPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    // An empty input still leaves an empty file behind, as "wb" truncates, so the readers below
    // meet that case too.
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    const std::u16string u = tl::PathFromNative(path);

    (void)tl::IsMpegFile(u);
    const int64_t tag = tl::Id3v2TagBytes(std::span<const uint8_t>(data, size));
    // Zero stands for no tag. An ID3v2 header alone takes ten bytes, so a length of 1 to 9 cannot
    // be right.
    if (tag < 0 || (tag > 0 && tag < 10)) std::abort();
    // Capped at the input size, so that data + size - tail never points before the input.
    const size_t tail = std::min<size_t>(size, tl::kTailTagBytes);
    const int64_t trailing = tl::TrailingTagBytes(std::span<const uint8_t>(data + size - tail, tail), int64_t(size));
    if (trailing < 0 || trailing > int64_t(size)) std::abort();
    tl::FileReader reader;
    if (reader.Open(u)) {
        tl::MpegAudioSpan span;
        if (!tl::FindAudioSpan(reader, span) || span.begin < 0 || span.begin > span.end || span.end > int64_t(size))
            std::abort();
        tl::MpegLength m;
        const bool estimated = tl::MeasureByEstimate(reader, m);
        Check(estimated, m);
        // The span is half-open: it may be empty, but a measured first frame must lie inside it.
        if (estimated && (m.firstFrame < span.begin || m.firstFrame >= span.end || m.audioEnd != span.end)) std::abort();
        tl::MpegFrameTable table;
        const bool scanned = tl::MeasureByScan(reader, m, &table);
        Check(scanned, m);
        if (scanned) {
            int64_t last = -1;
            for (int64_t at : table.offsets) {
                // Offsets must rise strictly, so a repeated one aborts; last starts at -1 to let a
                // frame at offset 0 pass.
                if (at <= last || at < span.begin || at >= span.end) std::abort();
                last = at;
            }
            // First, middle and last frame: five offsets give 0, 2 and 4, a single one gives 0
            // three times.
            for (int64_t frame : {int64_t{0}, int64_t(table.offsets.size() / 2), int64_t(table.offsets.size()) - 1}) {
                tl::MpegSeekPoint p;
                if (!tl::SeekPointForFrame(table, frame, p)) std::abort();
                if (p.readFrom > p.keepFrom || p.readFrom < span.begin || p.keepFrom >= span.end) std::abort();
            }
        }
        if (m.format.version) {
            reader.Seek(static_cast<int64_t>(size / 2), tl::FileReader::kBegin);
            (void)tl::FindMatchingSync(reader, m.format.version, m.format.layer);
        }
    }
    // The reader may still have the file open here; POSIX allows removing it.
    std::remove(path.c_str());
    return 0;
}
