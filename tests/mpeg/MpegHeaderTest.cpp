#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "MpegTestUtil.h"
#include "sources/mpeg/MpegFrameTable.h"
#include "sources/mpeg/MpegHeader.h"

namespace tl {
namespace {

struct HeaderCase {
    const char* name;
    uint8_t bytes[4];
    bool valid;
    StreamFormat expect;   // version, layer, channels, rate, kbps, frame bytes, samples
};

TEST(MpegHeader, ParsesAndRejectsByTable) {
    const HeaderCase cases[] = {
        {"mpeg1 layer3 128k 44100 joint", {0xFF, 0xFB, 0x90, 0x64}, true, {1, 3, 2, 44100, 128, 417, 1152}},
        {"same with padding", {0xFF, 0xFB, 0x92, 0x64}, true, {1, 3, 2, 44100, 128, 418, 1152}},
        {"mpeg2 layer3 64k 22050", {0xFF, 0xF3, 0x80, 0xC4}, true, {2, 3, 1, 22050, 64, 208, 576}},
        {"mpeg2 layer2 64k 22050", {0xFF, 0xF5, 0x80, 0x44}, true, {2, 2, 2, 22050, 64, 417, 1152}},
        {"mpeg1 layer1 32k 32000", {0xFF, 0xFF, 0x18, 0x00}, true, {1, 1, 2, 32000, 32, 48, 384}},
        {"mpeg2.5 layer3 8k 8000", {0xFF, 0xE3, 0x18, 0xC0}, true, {3, 3, 1, 8000, 8, 72, 576}},
        {"mpeg2.5 layer1 256k 12000", {0xFF, 0xE7, 0xE4, 0x00}, true, {3, 1, 2, 12000, 256, 1024, 384}},
        {"reserved version pattern counts as 2.5", {0xFF, 0xEB, 0x18, 0xC0}, true, {3, 3, 1, 8000, 8, 72, 576}},
        {"bit-rate index 0 (free format)", {0xFF, 0xFB, 0x00, 0x64}, false, {}},
        {"bit-rate index 15", {0xFF, 0xFB, 0xF0, 0x64}, false, {}},
        {"sample-rate index 3", {0xFF, 0xFB, 0x9C, 0x64}, false, {}},
        {"layer 00", {0xFF, 0xF9, 0x90, 0x64}, false, {}},
        {"sync cut short", {0xFF, 0xDB, 0x90, 0x64}, false, {}},
        {"no sync", {0x7F, 0xFB, 0x90, 0x64}, false, {}},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t h = (uint32_t{c.bytes[0]} << 24) | (uint32_t{c.bytes[1]} << 16) | (uint32_t{c.bytes[2]} << 8) | c.bytes[3];
        EXPECT_EQ(IsValidHeader(h), c.valid);
        EXPECT_EQ(IsFrameSync(c.bytes), c.valid);
        StreamFormat f{9, 9, 9, 9, 9, 9, 9};
        ASSERT_EQ(ParseHeader(c.bytes, f), c.valid);
        const StreamFormat want = c.valid ? c.expect : StreamFormat{9, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(f.version, want.version);
        EXPECT_EQ(f.layer, want.layer);
        EXPECT_EQ(f.channels, want.channels);
        EXPECT_EQ(f.sampleRate, want.sampleRate);
        EXPECT_EQ(f.kbps, want.kbps);
        EXPECT_EQ(f.frameBytes, want.frameBytes);
        EXPECT_EQ(f.samplesPerFrame, want.samplesPerFrame);
    }
}

// The byte test and the word test must agree on every header that starts with 0xFF (the fourth
// byte plays no part in either).
TEST(MpegHeader, SyncTestAgreesWithHeaderTestEverywhere) {
    for (int b1 = 0; b1 < 256; ++b1) {
        for (int b2 = 0; b2 < 256; ++b2) {
            const uint8_t b[4] = {0xFF, uint8_t(b1), uint8_t(b2), 0x00};
            const uint32_t h = 0xFF000000u | (uint32_t(b1) << 16) | (uint32_t(b2) << 8);
            ASSERT_EQ(IsFrameSync(b), IsValidHeader(h)) << std::hex << b1 << " " << b2;
        }
    }
}

TEST(MpegHeader, TablesFollowThePublishedValues) {
    // Highest entries of each row and the rows MPEG-2.5 shares with MPEG-2.
    EXPECT_EQ(kMpegBitRates[0][14], 448);
    EXPECT_EQ(kMpegBitRates[1][14], 384);
    EXPECT_EQ(kMpegBitRates[2][14], 320);
    EXPECT_EQ(kMpegBitRates[3][14], 256);
    EXPECT_EQ(kMpegBitRates[4][14], 160);
    EXPECT_EQ(kMpegBitRates[2][1], 32);
    EXPECT_EQ(kMpegBitRates[5][1], 8);
    for (int row = 6; row < 9; ++row)
        for (int i = 0; i < 16; ++i) EXPECT_EQ(kMpegBitRates[row][i], kMpegBitRates[row - 3][i]);
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(kMpegBitRates[row][0], 0);
        EXPECT_EQ(kMpegBitRates[row][15], 0);
    }
    EXPECT_EQ(kMpegSampleRates[2][2], 8000);
    EXPECT_EQ(kMpegSampleRates[1][1], 24000);
}

// Every bit rate, sample rate, layer, version and padding a header can carry, against the
// published tables (ISO/IEC 11172-3 and 13818-3, typed here as they are printed, one row per
// layer) and the frame length the standards define: slots of 4 bytes in Layer I, of 1 byte in the
// others; a frame of Layer III below 32 kHz carries half the samples and so half the slots.
TEST(MpegHeader, EveryTableEntryGivesThePublishedRateAndFrameLength) {
    const int mpeg1[3][14] = {
        {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},   // Layer I
        {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},      // Layer II
        {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},       // Layer III
    };
    const int lsf[3][14] = {
        {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},      // Layer I
        {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},           // Layer II
        {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},           // Layer III
    };
    const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    // Version bits 20-19 of the header: 11 MPEG-1, 10 MPEG-2, 00 MPEG-2.5.
    const uint8_t versionBits[3] = {0x18, 0x10, 0x00};
    int checked = 0;
    for (int v = 0; v < 3; ++v) {
        for (int layer = 1; layer <= 3; ++layer) {
            for (int index = 1; index <= 14; ++index) {
                for (int sr = 0; sr < 3; ++sr) {
                    for (int pad = 0; pad < 2; ++pad) {
                        const int kbps = v == 0 ? mpeg1[layer - 1][index - 1] : lsf[layer - 1][index - 1];
                        const int rate = rates[v][sr];
                        const int64_t bits = int64_t{kbps} * 1000;
                        int samples, length;
                        if (layer == 1) {
                            samples = 384;
                            length = static_cast<int>((bits * 12 / rate + pad) * 4);
                        } else if (layer == 3 && v != 0) {
                            samples = 576;
                            length = static_cast<int>(bits * 72 / rate + pad);
                        } else {
                            samples = 1152;
                            length = static_cast<int>(bits * 144 / rate + pad);
                        }
                        const uint8_t h[4] = {0xFF, uint8_t(0xE0 | versionBits[v] | ((4 - layer) << 1) | 1),
                                              uint8_t((index << 4) | (sr << 2) | (pad << 1)), 0xC0};
                        SCOPED_TRACE(testing::Message() << "version " << v + 1 << " layer " << layer << " index "
                                                        << index << " rate " << rate << " padding " << pad);
                        StreamFormat f;
                        ASSERT_TRUE(ParseHeader(h, f));
                        EXPECT_EQ(f.version, v + 1);
                        EXPECT_EQ(f.layer, layer);
                        EXPECT_EQ(f.kbps, kbps);
                        EXPECT_EQ(f.sampleRate, rate);
                        EXPECT_EQ(f.samplesPerFrame, samples);
                        EXPECT_EQ(f.frameBytes, length);
                        EXPECT_EQ(f.channels, 1);
                        ++checked;
                    }
                }
            }
        }
    }
    EXPECT_EQ(checked, 3 * 3 * 14 * 3 * 2);
}

// The same tables against an independent reader: lame writes constant-bit-rate files at every
// Layer III bit rate of each version, and ffprobe's packet sizes must be the frame lengths our
// walk finds, frame by frame (lame's "Info" frame, which ffprobe does not count as a packet,
// aside).
TEST(MpegHeader, FrameLengthsMatchFfprobeAtEveryLayer3BitRate) {
    test::TempDir dir;
    const std::string src = dir.Path("src.wav");
    ASSERT_EQ(std::system(("sox -n -r 44100 -b 16 -c 1 '" + src + "' synth 0.3 pinknoise vol 0.3 2>/dev/null").c_str()), 0);
    const struct { const char* resample; std::vector<int> kbps; } versions[] = {
        {"44.1", {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {"22.05", {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
        {"11.025", {8, 16, 24, 32, 40, 48, 56, 64}},   // lame goes no higher at MPEG-2.5 rates
    };
    for (const auto& v : versions) {
        for (int kbps : v.kbps) {
            SCOPED_TRACE(testing::Message() << v.resample << " kHz " << kbps << " kbit/s");
            const std::string mp3 = dir.Path("f.mp3");
            const std::string cmd = "lame --quiet --noreplaygain -m m --resample " + std::string(v.resample) + " -b " +
                                    std::to_string(kbps) + " '" + src + "' '" + mp3 + "'";
            ASSERT_EQ(std::system(cmd.c_str()), 0);
            const std::string sizes = dir.Path("sizes.txt");
            ASSERT_EQ(std::system(("ffprobe -v error -select_streams a -show_entries packet=size -of csv=p=0 '" + mp3 +
                                   "' > '" + sizes + "'").c_str()), 0);
            auto text = test::ReadBytes(sizes);
            for (auto& c : text) c = c == ',' ? ' ' : c;   // some lines end with an empty field
            std::istringstream in(std::string(text.begin(), text.end()));
            std::vector<int64_t> expected;
            for (int64_t n; in >> n;) expected.push_back(n);

            FileReader file;
            ASSERT_TRUE(file.Open(mpegtest::U16(mp3)));
            MpegFrameTable table;
            ASSERT_TRUE(WalkFrames(file, 0, file.Size(), table));
            ASSERT_FALSE(table.Empty());
            EXPECT_EQ(table.format.kbps, kbps);
            std::vector<int64_t> lengths;
            for (size_t i = 0; i + 1 < table.offsets.size(); ++i) lengths.push_back(table.offsets[i + 1] - table.offsets[i]);
            lengths.push_back(file.Size() - table.offsets.back());
            // The walk's frames after the "Info" frame (when lame wrote one) are ffprobe's packets.
            ASSERT_GE(lengths.size(), expected.size());
            const std::vector<int64_t> tail(lengths.end() - static_cast<long>(expected.size()), lengths.end());
            EXPECT_EQ(tail, expected);
            EXPECT_LE(lengths.size() - expected.size(), 1u);
        }
    }
}

}  // namespace
}  // namespace tl
