#pragma once
// Helpers of the MPEG tests: fixture paths, temporary files, measuring a file's format, whole-file
// decoding through the decode pass into memory, and a reference decode by ffmpeg.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/FileReader.h"
#include "engine/Types.h"
#include "platform/Text.h"
#include "sources/mpeg/MpegDecodePass.h"
#include "sources/mpeg/MpegDecoderHolder.h"
#include "sources/mpeg/MpegMeasure.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wav.h"

namespace tl::mpegtest {

inline std::string MpegFixture(const std::string& name) { return std::string(TUNELUME_TEST_DATA) + "/mpeg/" + name; }
inline std::u16string U16(const std::string& s) { return PathFromNative(s); }

inline std::vector<int16_t> ToSamples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> s(bytes.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return s;
}

// Collects PCM in fixed-size buffers, like device buffers.
class MemoryTarget final : public PcmTarget {
public:
    explicit MemoryTarget(uint32_t bufferSize = 4608) : size_(bufferSize) {}
    bool EnsureSpace(uint32_t minBytes) override {
        if (free_ >= minBytes) return true;
        Flush();
        buf_.assign(size_, 0);
        free_ = size_;
        ++buffers_;
        return !interruptAfter_ || buffers_ <= interruptAfter_;
    }
    uint8_t* WritePos() override { return buf_.data() + (size_ - free_); }
    uint32_t BytesFree() const override { return free_; }
    void Written(uint32_t bytes) override { free_ -= bytes; }
    bool StopRequested() const override { return false; }
    void Flush() {
        if (!buf_.empty()) pcm.insert(pcm.end(), buf_.begin(), buf_.begin() + (size_ - free_));
        buf_.clear();
        free_ = 0;
    }
    std::vector<uint8_t> pcm;
    uint32_t interruptAfter_ = 0;   // 0: never

private:
    uint32_t size_;
    uint32_t free_ = 0;
    uint32_t buffers_ = 0;
    std::vector<uint8_t> buf_;
};

// Runs the decode pass over a whole file the way the source does: blocks of `block` bytes, the
// unconsumed tail carried over, guard bytes at the end; the output of frames that start in the
// first `discard` bytes thrown away.
inline std::vector<int16_t> DecodeBytes(const std::vector<uint8_t>& file, const StreamFormat& stream,
                                        MpegDecodeStep& decoder, size_t block = 16384, uint32_t outBuffer = 4608,
                                        size_t discard = 0) {
    MemoryTarget out(outBuffer);
    std::vector<uint8_t> held;
    size_t pos = 0;
    for (;;) {
        const size_t n = std::min(block - std::min(block, held.size()), file.size() - pos);
        held.insert(held.end(), file.begin() + static_cast<long>(pos), file.begin() + static_cast<long>(pos + n));
        pos += n;
        const bool atEnd = n == 0;
        if (atEnd) held.insert(held.end(), MAD_BUFFER_GUARD, 0);
        const DecodePassResult r = RunMpegDecodePass(held.data(), held.size(), stream, decoder, out, discard);
        if (r.end != DecodePassResult::kNeedInput || atEnd) break;
        held.erase(held.begin(), held.begin() + static_cast<long>(r.consumed));
        discard -= std::min(discard, r.consumed);
    }
    out.Flush();
    return ToSamples(out.pcm);
}

// The format a file measures to, by estimate or by walking every frame header.
inline StreamFormat MeasuredFormat(const std::string& path, bool scanCompletely) {
    FileReader f;
    MpegLength m;
    EXPECT_TRUE(f.Open(U16(path)));
    EXPECT_TRUE(scanCompletely ? MeasureByScan(f, m) : MeasureByEstimate(f, m));
    return m.format;
}

// What a fresh decoder with the given equaliser gives for these bytes.
inline std::vector<int16_t> DecodeFresh(const std::vector<uint8_t>& bytes, const StreamFormat& f,
                                        const EqualizerSettings& eq = {}) {
    MpegDecoderHolder holder;
    holder.SetEqualizer(eq);
    EXPECT_TRUE(holder.Create(f.channels));
    return DecodeBytes(bytes, f, holder);
}

// ffmpeg's own fixed-point decoder (an independent implementation), as interleaved 16-bit samples.
inline bool FfmpegDecode(const std::string& path, const std::string& codec, std::vector<int16_t>& out) {
    test::TempDir dir;
    const std::string raw = dir.Path("ref.raw");
    const std::string cmd = "ffmpeg -v error -nostdin -y -c:a " + codec + " -i '" + path + "' -f s16le '" + raw + "'";
    if (std::system(cmd.c_str()) != 0) return false;
    out = ToSamples(test::ReadBytes(raw));
    return !out.empty();
}

}  // namespace tl::mpegtest
