#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tl
