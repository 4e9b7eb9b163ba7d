// The content probe and both ways of measuring, on the input written to a file (they read files
// through FileReader). Checks that a successful measure gives a usable format.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Text.h"
#include "sources/mpeg/MpegMeasure.h"
#include "sources/mpeg/MpegProbe.h"

namespace {

const std::string& InputPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/tl-mpeg-probe-" + std::to_string(getpid()) + ".bin";
    }();
    return path;
}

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
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    const std::u16string u = tl::PathFromNative(path);

    (void)tl::IsMpegFile(u);
    tl::FileReader reader;
    if (reader.Open(u)) {
        tl::MpegLength m;
        Check(tl::MeasureByEstimate(reader, m), m);
        Check(tl::MeasureByScan(reader, m), m);
        if (m.format.version) {
            reader.Seek(static_cast<int64_t>(size / 2), tl::FileReader::kBegin);
            (void)tl::FindMatchingSync(reader, m.format.version, m.format.layer);
        }
    }
    std::remove(path.c_str());
    return 0;
}
