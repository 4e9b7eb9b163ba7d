#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "MpegTestUtil.h"
#include "sources/mpeg/MpegHeader.h"
#include "sources/mpeg/MpegMeasure.h"

namespace tl {
namespace {

using mpegtest::DecodeBytes;
using mpegtest::DecodeFresh;
using mpegtest::MpegFixture;

StreamFormat FormatOf(const std::string& path) { return mpegtest::MeasuredFormat(path, true); }

std::vector<int16_t> DecodeFile(const std::string& path, size_t block = 16384, uint32_t out = 4608) {
    const StreamFormat f = FormatOf(path);
    MpegDecoderHolder holder;
    EXPECT_TRUE(holder.Create(f.channels));
    return DecodeBytes(test::ReadBytes(path), f, holder, block, out);
}

struct Comparison {
    int maxDiff = 0;
    double rms = 0;
    double refRms = 0;
};

Comparison Compare(const std::vector<int16_t>& ours, size_t offset, const std::vector<int16_t>& ref) {
    Comparison c;
    double sq = 0, refSq = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        const int d = std::abs(int(ours[offset + i]) - int(ref[i]));
        c.maxDiff = std::max(c.maxDiff, d);
        sq += double(d) * d;
        refSq += double(ref[i]) * ref[i];
    }
    c.rms = std::sqrt(sq / double(ref.size()));
    c.refRms = std::sqrt(refSq / double(ref.size()));
    return c;
}

// Every frame libmad gives, checked against ffmpeg's fixed-point decoders. ffmpeg drops what a
// LAME tag names as delay (the tag frame itself, the encoder's 576 samples and the decoder's 529)
// and the padding at the end; libmad gives all of it, the tag frame as one silent frame. The two
// decoders round differently, so samples may differ by one step: the tolerance is 2 steps per
// sample and 1 step RMS over the file (measured: at most 1, RMS 0.5).
TEST(MpegDecode, EveryFrameMatchesAnIndependentDecoder) {
    const struct {
        const char* file;
        const char* codec;
        int frames;
        int samplesPerFrame;
        int channels;
        size_t delay;   // samples per channel that ffmpeg drops in front
    } cases[] = {
        {"cbr128.mp3", "mp3", 41, 1152, 2, 1152 + 576 + 529},
        {"vbr.mp3", "mp3", 41, 1152, 2, 1152 + 576 + 529},
        {"mpeg2-22k.mp3", "mp3", 41, 576, 1, 0},            // no tag frame: nothing dropped
        {"mpeg25-8k.mp3", "mp3", 17, 576, 1, 576 + 576 + 529},
        {"layer2.mp2", "mp2", 39, 1152, 2, 0},
        {"id3v2.mp3", "mp3", 22, 1152, 2, 1152 + 576 + 529},
        {"riff-wave.wav", "mp3", 21, 1152, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = MpegFixture(c.file);
        const auto ours = DecodeFile(path);
        ASSERT_EQ(ours.size(), size_t(c.frames) * c.samplesPerFrame * c.channels);
        std::vector<int16_t> ref;
        ASSERT_TRUE(mpegtest::FfmpegDecode(path, c.codec, ref)) << "ffmpeg is needed for this test";
        const size_t offset = c.delay * c.channels;
        ASSERT_LE(offset + ref.size(), ours.size());
        const Comparison cmp = Compare(ours, offset, ref);
        EXPECT_GT(cmp.refRms, 500.0);   // a real signal, not silence
        EXPECT_LE(cmp.maxDiff, 2);
        EXPECT_LE(cmp.rms, 1.0);
    }
}

TEST(MpegDecode, InputBlocksAndOutputBuffersDoNotChangeTheResult) {
    const std::string path = MpegFixture("vbr.mp3");
    const auto whole = DecodeFile(path);
    // Small input blocks split frames; tiny output buffers leave samples pending over many
    // buffers (6 bytes: one and a half stereo samples, so the rest of a buffer counts as full).
    for (auto [block, out] : {std::pair<size_t, uint32_t>{2048, 4608}, {1500, 4608}, {16384, 1000}, {3000, 6}}) {
        SCOPED_TRACE(testing::Message() << block << " " << out);
        EXPECT_EQ(DecodeFile(path, block, out), whole);
    }
}

TEST(MpegDecode, MonoStreamToStereoOutputDuplicates) {
    const std::string path = MpegFixture("mpeg2-22k.mp3");
    const StreamFormat f = FormatOf(path);
    const auto mono = DecodeFile(path);
    MpegDecoderHolder holder;
    ASSERT_TRUE(holder.Create(2));
    const auto stereo = DecodeBytes(test::ReadBytes(path), f, holder);
    ASSERT_EQ(stereo.size(), mono.size() * 2);
    for (size_t i = 0; i < mono.size(); ++i) {
        ASSERT_EQ(stereo[2 * i], mono[i]);
        ASSERT_EQ(stereo[2 * i + 1], mono[i]);
    }
}

TEST(MpegDecode, DamagedBytesInTheMiddleAreSkipped) {
    const std::string path = MpegFixture("cbr128.mp3");
    const StreamFormat f = FormatOf(path);
    auto bytes = test::ReadBytes(path);
    const auto clean = DecodeFresh(bytes, f);
    std::mt19937 rng(7);
    for (size_t i = 8000; i < 8600; ++i) bytes[i] = static_cast<uint8_t>(rng());
    const auto damaged = DecodeFresh(bytes, f);
    // Two or three frames are lost around the damage; everything after it plays.
    EXPECT_LT(damaged.size(), clean.size());
    EXPECT_GE(damaged.size(), clean.size() - 4 * 1152 * 2);
    // Once the decoder has settled again the output is the undamaged one (compared from the end).
    const size_t tail = 12 * 1152 * 2;
    EXPECT_TRUE(std::equal(damaged.end() - tail, damaged.end(), clean.end() - tail));
}

// Wraps the real decoder and reports one fatal error at a chosen call, as libmad does when it
// runs out of memory.
class FatalOnce final : public MpegDecodeStep {
public:
    FatalOnce(MpegDecoderHolder& real, int failAt) : real_(real), failAt_(failAt) {}
    bool Ready() const override { return real_.Ready(); }
    MpegDecoder::Result Decode(const uint8_t* in, size_t len, uint8_t* out, size_t space, size_t& consumed,
                               size_t& produced) override {
        if (len > 0 && ++calls_ == failAt_) {
            consumed = produced = 0;
            return MpegDecoder::kFatal;
        }
        return real_.Decode(in, len, out, space, consumed, produced);
    }
    bool Reset() override {
        ++resets;
        return real_.Reset();
    }
    int resets = 0;

private:
    MpegDecoderHolder& real_;
    int failAt_;
    int calls_ = 0;
};

TEST(MpegDecode, FatalErrorRecreatesTheDecoderAndPlaybackContinues) {
    const std::string path = MpegFixture("cbr128.mp3");
    const StreamFormat f = FormatOf(path);
    const auto bytes = test::ReadBytes(path);
    EqualizerSettings eq;
    eq.enabled = 1;
    eq.bands[9] = 60;
    MpegDecoderHolder cleanHolder;
    cleanHolder.SetEqualizer(eq);
    ASSERT_TRUE(cleanHolder.Create(2));
    const auto clean = DecodeBytes(bytes, f, cleanHolder);
    MpegDecoderHolder holder;
    holder.SetEqualizer(eq);
    ASSERT_TRUE(holder.Create(2));
    FatalOnce step(holder, 20);
    const auto out = DecodeBytes(bytes, f, step);
    EXPECT_EQ(step.resets, 1);
    // The frame that failed is skipped, and so are the next ones whose bit reservoir reaches back
    // before the new decoder's first frame; the rest decodes as before.
    EXPECT_LT(out.size(), clean.size() - 1152 * 2);
    EXPECT_GE(out.size(), clean.size() - 4 * 1152 * 2);
    const size_t tail = 12 * 1152 * 2;
    EXPECT_TRUE(std::equal(out.end() - tail, out.end(), clean.end() - tail));
    ASSERT_TRUE(holder.HasDecoder());
    // The new decoder took the stored equaliser record.
    EXPECT_EQ(holder.GetEqualizer().bands[9], 60);
}

TEST(MpegDecode, TruncatedFileEndsWithItsLastWholeFrame) {
    const std::string path = MpegFixture("cbr128.mp3");
    const StreamFormat f = FormatOf(path);
    const auto bytes = test::ReadBytes(path);
    const auto clean = DecodeFresh(bytes, f);
    // Cut in the middle of frame 30 (frames are 417 or 418 bytes).
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 30 * 417 + 200);
    const auto out = DecodeFresh(cut, f);
    ASSERT_EQ(out.size(), size_t(30) * 1152 * 2);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), clean.begin()));
}

TEST(MpegDecode, WithoutADecoderThePassReportsIt) {
    MpegDecoderHolder holder([] { return std::unique_ptr<MpegDecoder>(); });
    EXPECT_FALSE(holder.Create(2));
    EXPECT_FALSE(holder.Reset());
    const auto bytes = test::ReadBytes(MpegFixture("cbr128.mp3"));
    mpegtest::MemoryTarget out;
    const DecodePassResult r = RunMpegDecodePass(bytes.data(), bytes.size(), FormatOf(MpegFixture("cbr128.mp3")), holder, out);
    EXPECT_EQ(r.end, DecodePassResult::kNoDecoder);
    size_t consumed = 1, produced = 1;
    uint8_t pcm[16];
    EXPECT_EQ(holder.Decode(bytes.data(), bytes.size(), pcm, sizeof pcm, consumed, produced), MpegDecoder::kNeedInput);
    EXPECT_EQ(consumed, 0u);
    EXPECT_EQ(produced, 0u);
}

TEST(MpegDecode, PendingSamplesFlushInOrder) {
    auto bytes = test::ReadBytes(MpegFixture("layer2.mp2"));
    auto first = MpegDecoder::Create();
    auto second = MpegDecoder::Create();
    ASSERT_TRUE(first && second);
    std::vector<uint8_t> whole(1152 * 4), parts;
    size_t consumed = 0, produced = 0;
    ASSERT_EQ(first->Decode(bytes.data(), bytes.size(), whole.data(), whole.size(), consumed, produced), MpegDecoder::kFrame);
    EXPECT_EQ(consumed, 313u);
    EXPECT_EQ(produced, whole.size());

    uint8_t small[1000];
    ASSERT_EQ(second->Decode(bytes.data(), bytes.size(), small, sizeof small, consumed, produced), MpegDecoder::kOutputFull);
    EXPECT_EQ(consumed, 313u);
    EXPECT_EQ(produced, 1000u);
    EXPECT_EQ(second->PendingSamples(), 1152 - 250);
    parts.insert(parts.end(), small, small + produced);
    MpegDecoder::Result r;
    do {
        r = second->Decode(nullptr, 0, small, sizeof small, consumed, produced);
        EXPECT_EQ(consumed, 0u);
        parts.insert(parts.end(), small, small + produced);
    } while (r == MpegDecoder::kOutputFull);
    EXPECT_EQ(r, MpegDecoder::kFrame);
    EXPECT_EQ(parts, whole);
}

TEST(MpegDecode, ErrorCodesOfTheStep) {
    auto d = MpegDecoder::Create();
    ASSERT_TRUE(d);
    const auto bytes = test::ReadBytes(MpegFixture("cbr128.mp3"));
    std::vector<uint8_t> out(1152 * 4);
    size_t consumed = 0, produced = 0;
    // A frame without the guard bytes behind it: more input is needed.
    EXPECT_EQ(d->Decode(bytes.data(), 417, out.data(), out.size(), consumed, produced), MpegDecoder::kNeedInput);
    // No sync where one is expected: recoverable.
    EXPECT_EQ(d->Decode(bytes.data() + 1, 2000, out.data(), out.size(), consumed, produced), MpegDecoder::kRecoverable);
    EXPECT_EQ(d->Decode(bytes.data(), 2000, out.data(), out.size(), consumed, produced), MpegDecoder::kFrame);
    EXPECT_EQ(consumed, 417u);
}

}  // namespace
}  // namespace tl
