#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "MpegTestUtil.h"
#include "sources/mpeg/MpegHeader.h"
#include "sources/mpeg/MpegMeasure.h"

namespace tl {
namespace {

using test::TempDir;

struct Expect {
    StreamFormat format;
    int64_t samples;
};

struct FixtureCase {
    const char* file;
    Expect estimate;
    Expect scan;
};

void ExpectLength(const MpegLength& got, const Expect& want) {
    EXPECT_EQ(got.format.version, want.format.version);
    EXPECT_EQ(got.format.layer, want.format.layer);
    EXPECT_EQ(got.format.channels, want.format.channels);
    EXPECT_EQ(got.format.sampleRate, want.format.sampleRate);
    EXPECT_EQ(got.format.kbps, want.format.kbps);
    EXPECT_EQ(got.format.frameBytes, want.format.frameBytes);
    EXPECT_EQ(got.format.samplesPerFrame, want.format.samplesPerFrame);
    EXPECT_EQ(got.totalSamples, want.samples);
}

// Expected values follow the measuring rules; the frame counts were checked with an independent
// header walk of each fixture.
TEST(MpegMeasure, FixturesByEstimateAndByScan) {
    const FixtureCase cases[] = {
        // 17135 bytes, 41 frames of 417/418 bytes; the "Info" frame is not a Xing header, so the
        // constant-bit-rate estimate counts 17135 / 417 = 41 frames.
        {"cbr128.mp3", {{1, 3, 2, 44100, 128, 417, 1152}, 41 * 1152}, {{1, 3, 2, 44100, 128, 417, 1152}, 41 * 1152}},
        // Xing: 40 frames, 13823 bytes, 1 whole second: (13823 * 8 / 1 + 500) / 1000 = 111 kbit/s.
        // The scan sees 41 frames with 4240 kbit/s in all: 103 on average, 337 bytes.
        {"vbr.mp3", {{1, 3, 2, 44100, 111, 345, 1152}, 40 * 1152}, {{1, 3, 2, 44100, 103, 337, 1152}, 41 * 1152}},
        // 4284 / 104 = 41 frames (no Info frame: lame leaves it out of frames this small).
        {"mpeg2-22k.mp3", {{2, 3, 1, 22050, 32, 104, 576}, 41 * 576}, {{2, 3, 1, 22050, 32, 104, 576}, 41 * 576}},
        // The Xing header sits at 4 + 9, the lookup at 4 + 17: missed. The first frames change bit
        // rate, so no estimate from the first one would hold and the estimate walks them all too:
        // 17 frames, 280 kbit/s in all (16 on average).
        {"mpeg25-8k.mp3", {{3, 3, 1, 8000, 16, 148, 576}, 17 * 576}, {{3, 3, 1, 8000, 16, 148, 576}, 17 * 576}},
        {"layer2.mp2", {{1, 2, 2, 44100, 96, 313, 1152}, 39 * 1152}, {{1, 2, 2, 44100, 96, 313, 1152}, 39 * 1152}},
        // ID3v2 tag of 527 bytes in front and ID3v1 behind: neither counts as audio, so the
        // estimate gives (5251 - 527 - 128) / 208.98 = 21.99, 22 frames, and the scan all 22.
        {"id3v2.mp3", {{1, 3, 2, 44100, 64, 208, 1152}, 22 * 1152}, {{1, 3, 2, 44100, 64, 208, 1152}, 22 * 1152}},
        // 104 bytes of RIFF header in front: 4492 / 208 = 21.
        {"riff-wave.wav", {{1, 3, 2, 44100, 64, 208, 1152}, 21 * 1152}, {{1, 3, 2, 44100, 64, 208, 1152}, 21 * 1152}},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        FileReader f;
        ASSERT_TRUE(f.Open(mpegtest::U16(mpegtest::MpegFixture(c.file))));
        MpegLength estimate, scan;
        f.Seek(100, FileReader::kBegin);
        ASSERT_TRUE(MeasureByEstimate(f, estimate));
        EXPECT_EQ(f.Seek(0, FileReader::kCurrent), 0);
        ExpectLength(estimate, c.estimate);
        ASSERT_TRUE(MeasureByScan(f, scan));
        EXPECT_EQ(f.Seek(0, FileReader::kCurrent), 0);
        ExpectLength(scan, c.scan);
    }
}

// Builds frames with zero bodies from a header; optional bytes written into the first frame.
std::vector<uint8_t> Frames(const uint8_t header[4], int count, size_t at = 0, const std::vector<uint8_t>& insert = {}) {
    StreamFormat f;
    EXPECT_TRUE(ParseHeader(header, f));
    std::vector<uint8_t> v;
    for (int i = 0; i < count; ++i) {
        const size_t start = v.size();
        v.resize(start + static_cast<size_t>(f.frameBytes), 0);
        std::memcpy(v.data() + start, header, 4);
    }
    if (!insert.empty()) std::memcpy(v.data() + at, insert.data(), insert.size());
    return v;
}

std::vector<uint8_t> Be(const char* tag, std::initializer_list<uint8_t> rest) {
    std::vector<uint8_t> v(tag, tag + 4);
    v.insert(v.end(), rest);
    return v;
}

bool Measure(const std::vector<uint8_t>& bytes, bool scan, MpegLength& out) {
    TempDir dir;
    test::WriteBytes(dir.Path("m.mp3"), bytes);
    FileReader f;
    if (!f.Open(mpegtest::U16(dir.Path("m.mp3")))) return false;
    return scan ? MeasureByScan(f, out) : MeasureByEstimate(f, out);
}

constexpr uint8_t kMpeg1Stereo[4] = {0xFF, 0xFB, 0x90, 0x64};   // 417 bytes, 44100 Hz
constexpr uint8_t kMpeg1Mono[4] = {0xFF, 0xFB, 0x90, 0xC4};
constexpr uint8_t kMpeg2Stereo[4] = {0xFF, 0xF3, 0x80, 0x44};   // 208 bytes, 22050 Hz

TEST(MpegMeasure, VbrHeadersAtTheirOffsets) {
    MpegLength m;
    // Xing in a mono MPEG-1 frame at 4 + 17; 200 frames of 417 bytes at 44100 Hz.
    auto mono = Frames(kMpeg1Mono, 200, 21, Be("Xing", {0, 0, 0, 1, 0, 0, 0, 100}));
    ASSERT_TRUE(Measure(mono, false, m));
    EXPECT_EQ(m.totalSamples, 100 * 1152);
    EXPECT_EQ(m.format.frameBytes, 417 * 200 / 100);
    // 2 whole seconds: (83400 * 8 / 2 + 500) / 1000 = 334.
    EXPECT_EQ(m.format.kbps, 334);

    // Xing in a stereo MPEG-2 frame at 4 + 17.
    auto mpeg2 = Frames(kMpeg2Stereo, 100, 21, Be("Xing", {0, 0, 0, 15, 0, 0, 0, 90}));
    ASSERT_TRUE(Measure(mpeg2, false, m));
    EXPECT_EQ(m.totalSamples, 90 * 576);

    // VBRI at 4 + 32: the count is 10 bytes after the tag.
    auto vbri = Frames(kMpeg1Stereo, 200, 36, Be("VBRI", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 150}));
    ASSERT_TRUE(Measure(vbri, false, m));
    EXPECT_EQ(m.totalSamples, 150 * 1152);

    // "Info" is not looked at: the constant-bit-rate estimate applies.
    auto info = Frames(kMpeg1Stereo, 50, 36, Be("Info", {0, 0, 0, 1, 0, 0, 0, 5}));
    ASSERT_TRUE(Measure(info, false, m));
    EXPECT_EQ(m.totalSamples, 50 * 1152);
    EXPECT_EQ(m.format.kbps, 128);
}

TEST(MpegMeasure, VbrCountsThatCannotBeUsedAsGiven) {
    MpegLength m;
    // A count of 0 would divide by zero: the header is ignored.
    auto zero = Frames(kMpeg1Stereo, 60, 36, Be("Xing", {0, 0, 0, 1, 0, 0, 0, 0}));
    ASSERT_TRUE(Measure(zero, false, m));
    EXPECT_EQ(m.totalSamples, 60 * 1152);
    EXPECT_EQ(m.format.kbps, 128);
    EXPECT_EQ(m.format.frameBytes, 417);

    // Under one second (10 frames, 0.261 s): the bit rate comes from the exact duration,
    // 4170 bytes * 8 / 0.2612 s = 127.7 kbit/s.
    auto brief = Frames(kMpeg1Stereo, 10, 36, Be("Xing", {0, 0, 0, 1, 0, 0, 0, 10}));
    ASSERT_TRUE(Measure(brief, false, m));
    EXPECT_EQ(m.totalSamples, 10 * 1152);
    EXPECT_EQ(m.format.kbps, 128);

    // Flags without the frame count: the next word is not a count.
    auto noCount = Frames(kMpeg1Stereo, 30, 36, Be("Xing", {0, 0, 0, 2, 0, 0, 0, 7}));
    ASSERT_TRUE(Measure(noCount, false, m));
    EXPECT_EQ(m.totalSamples, 30 * 1152);
}

TEST(MpegMeasure, FirstFrameNeedsAMatchingSecond) {
    MpegLength m;
    // A 48000 Hz header whose "next frame" is a 44100 Hz one comes first: it is passed over.
    const uint8_t at48k[4] = {0xFF, 0xFB, 0x94, 0x64};   // 384 bytes
    std::vector<uint8_t> bytes(384, 0);
    std::memcpy(bytes.data(), at48k, 4);
    auto rest = Frames(kMpeg1Stereo, 10);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    ASSERT_TRUE(Measure(bytes, false, m));
    EXPECT_EQ(m.format.sampleRate, 44100);

    // One frame only: neither way accepts it.
    auto one = Frames(kMpeg1Stereo, 1);
    one.resize(one.size() + 10, 0);
    EXPECT_FALSE(Measure(one, false, m));
    EXPECT_FALSE(Measure(one, true, m));
    // A single frame followed by junk leaves the scan without a confirmed stream.
    one.resize(2000, 0x55);
    EXPECT_FALSE(Measure(one, true, m));
    EXPECT_FALSE(Measure(std::vector<uint8_t>(3000, 0), true, m));
    EXPECT_FALSE(Measure(std::vector<uint8_t>(3000, 0), false, m));
}

TEST(MpegMeasure, ScanTakesBackAFrameFollowedByAnotherStream) {
    MpegLength m;
    // 20 frames of 44100 Hz, a frame of a 48000 Hz stream, then 10 more 44100 Hz frames.
    auto bytes = Frames(kMpeg1Stereo, 20);
    const uint8_t at48k[4] = {0xFF, 0xFB, 0x94, 0x64};
    auto odd = Frames(at48k, 1);
    bytes.insert(bytes.end(), odd.begin(), odd.end());
    auto tail = Frames(kMpeg1Stereo, 10);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    ASSERT_TRUE(Measure(bytes, true, m));
    // The frame before the foreign one is taken back and the foreign one is skipped.
    EXPECT_EQ(m.totalSamples, 29 * 1152);
    EXPECT_EQ(m.format.sampleRate, 44100);
    EXPECT_EQ(m.format.frameBytes, 417);
}

// Two stray syncs of another stream in a row: the frame before them is taken back once, not once
// per stray sync (which would subtract a frame no longer counted and skew the averages).
TEST(MpegMeasure, ScanTakesAFrameBackOnlyOnce) {
    MpegLength m;
    const uint8_t at64k[4] = {0xFF, 0xFB, 0x50, 0x64};    // 208 bytes
    const uint8_t at320k[4] = {0xFF, 0xFB, 0xE0, 0x64};   // 1044 bytes
    const uint8_t at48k[4] = {0xFF, 0xFB, 0x94, 0x64};    // another sample rate, 384 bytes
    auto bytes = Frames(at64k, 1);
    for (const auto& part : {Frames(at320k, 1), Frames(at48k, 2), Frames(kMpeg1Stereo, 10)})
        bytes.insert(bytes.end(), part.begin(), part.end());
    ASSERT_TRUE(Measure(bytes, true, m));
    // Counted: the 64 kbit/s frame and the ten 128 kbit/s frames.
    EXPECT_EQ(m.totalSamples, 11 * 1152);
    EXPECT_EQ(m.format.frameBytes, (208 + 10 * 417) / 11);
    EXPECT_EQ(m.format.kbps, 122);   // (64 + 1280) / 11 = 122.2
}

// lame's VBR files carry their Xing header after the side information, whose size depends on the
// version and the channel count: 32 (MPEG-1 stereo), 17 (MPEG-1 mono, MPEG-2 stereo), 9 (MPEG-2
// mono). The header's count leaves out its own frame, which the walk counts; a missed header would
// leave the length to a walk or a guess.
TEST(MpegMeasure, XingHeaderFoundForMonoAndStereoOfBothVersions) {
    TempDir dir;
    const std::string src = dir.Path("src.wav");
    ASSERT_EQ(std::system(("sox -n -r 44100 -b 16 -c 2 '" + src + "' synth 2 pinknoise pinknoise vol 0.3 2>/dev/null").c_str()), 0);
    const struct { const char* name; const char* lame; int version, channels; } cases[] = {
        {"mpeg1 stereo", "-m j", 1, 2},
        {"mpeg1 mono", "-m m", 1, 1},
        {"mpeg2 stereo", "-m j --resample 22.05", 2, 2},
        {"mpeg2 mono", "-m m --resample 22.05", 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mp3 = dir.Path("v.mp3");
        ASSERT_EQ(std::system(("lame --quiet --noreplaygain -V 5 " + std::string(c.lame) + " '" + src + "' '" + mp3 + "'").c_str()), 0);
        FileReader f;
        ASSERT_TRUE(f.Open(mpegtest::U16(mp3)));
        MpegLength estimate, scan;
        ASSERT_TRUE(MeasureByEstimate(f, estimate));
        ASSERT_TRUE(MeasureByScan(f, scan));
        EXPECT_EQ(estimate.format.version, c.version);
        EXPECT_EQ(estimate.format.channels, c.channels);
        EXPECT_TRUE(estimate.fromVbrHeader);
        EXPECT_EQ(estimate.totalSamples, scan.totalSamples - scan.format.samplesPerFrame);
    }
}

// Frame headers inside an ID3v2 tag (a picture can hold anything) are never taken for frames: the
// tag is skipped by its declared size, also when a second tag follows the first.
TEST(MpegMeasure, FramesInsideLeadingTagsAreNotAudio) {
    const uint8_t at48k[4] = {0xFF, 0xFB, 0x94, 0x64};   // 384 bytes, another stream
    auto fake = Frames(at48k, 30);
    std::vector<uint8_t> bytes = {'I', 'D', '3', 3, 0, 0};
    const auto size = static_cast<uint32_t>(fake.size());
    for (int shift : {21, 14, 7, 0}) bytes.push_back(static_cast<uint8_t>((size >> shift) & 0x7F));
    bytes.insert(bytes.end(), fake.begin(), fake.end());
    const std::vector<uint8_t> second = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 4, 0xFF, 0xFB, 0x90, 0x64,
                                         '3', 'D', 'I', 4, 0, 0x10, 0, 0, 0, 4};
    bytes.insert(bytes.end(), second.begin(), second.end());
    const size_t audio = bytes.size();
    auto real = Frames(kMpeg1Stereo, 50);
    bytes.insert(bytes.end(), real.begin(), real.end());
    for (bool scan : {false, true}) {
        SCOPED_TRACE(scan ? "scan" : "estimate");
        MpegLength m;
        ASSERT_TRUE(Measure(bytes, scan, m));
        EXPECT_EQ(m.format.sampleRate, 44100);
        EXPECT_EQ(m.firstFrame, static_cast<int64_t>(audio));
        EXPECT_EQ(m.totalSamples, 50 * 1152);
    }
    // A tag that claims more than the file holds leaves no audio.
    bytes[6] = 0x7F;
    MpegLength m;
    EXPECT_FALSE(Measure(bytes, false, m));
    EXPECT_FALSE(Measure(bytes, true, m));
}

TEST(MpegMeasure, XingCountLargerThanTheFileIsIgnored) {
    MpegLength m;
    auto bytes = Frames(kMpeg1Stereo, 20, 36, Be("Xing", {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}));
    ASSERT_TRUE(Measure(bytes, false, m));
    EXPECT_EQ(m.totalSamples, 20 * 1152);
    EXPECT_EQ(m.format.frameBytes, 417);
}

}  // namespace
}  // namespace tl
