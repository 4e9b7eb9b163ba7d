#include <gtest/gtest.h>

#include <cstring>

#include "MpegTestUtil.h"
#include "sources/mpeg/MpegProbe.h"

namespace tl {
namespace {

using test::TempDir;

// A frame of 417 bytes (MPEG-1 Layer III, 128 kbit/s, 44100 Hz) with a zero body.
void AppendFrame(std::vector<uint8_t>& v, uint8_t rateByte = 0x90) {
    const size_t at = v.size();
    v.resize(at + 417, 0);
    v[at] = 0xFF;
    v[at + 1] = 0xFB;
    v[at + 2] = rateByte;
    v[at + 3] = 0x64;
}

std::vector<uint8_t> Riff(const char* kind, uint16_t tag) {
    std::vector<uint8_t> v = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    v.insert(v.end(), kind, kind + 4);
    const char fmt[] = "fmt ";
    v.insert(v.end(), fmt, fmt + 4);
    v.insert(v.end(), {16, 0, 0, 0, uint8_t(tag & 0xFF), uint8_t(tag >> 8), 2, 0});
    return v;
}

TEST(MpegProbe, RecognisesByContent) {
    std::vector<uint8_t> two;
    AppendFrame(two);
    AppendFrame(two);
    two.push_back(0);   // the pair needs a byte past the second header's four
    std::vector<uint8_t> offset(100, 0x12);
    offset.insert(offset.end(), two.begin(), two.end());
    std::vector<uint8_t> mixedRates;   // both pass the sync test, second is 48000 Hz
    AppendFrame(mixedRates);
    AppendFrame(mixedRates, 0x94);
    mixedRates.resize(mixedRates.size() + 8);
    std::vector<uint8_t> oneFrame;
    AppendFrame(oneFrame);
    oneFrame.resize(2000, 0);
    std::vector<uint8_t> exact;   // the second header ends at the last byte: not enough to count
    AppendFrame(exact);
    exact.insert(exact.end(), {0xFF, 0xFB, 0x90, 0x64});
    std::vector<uint8_t> enough = exact;
    enough.push_back(0);

    const struct { const char* name; std::vector<uint8_t> bytes; bool want; } cases[] = {
        {"ID3 alone", {'I', 'D', '3', 4}, true},
        {"RMP3", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'P', '3'}, true},
        {"WAVE mp3", Riff("WAVE", 0x55), true},
        {"WAVE mpeg", Riff("WAVE", 0x50), true},
        {"WAVE pcm", Riff("WAVE", 0x01), false},
        {"RIFF short", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M'}, false},
        {"AVI", Riff("AVI ", 0x55), false},
        {"two frames", two, true},
        {"two frames after junk", offset, true},
        {"second header too close to the end", exact, false},
        {"one byte more", enough, true},
        {"different sample rates", mixedRates, false},
        {"one frame", oneFrame, false},
        {"three bytes", {0xFF, 0xFB, 0x90}, false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsMpegData(c.bytes), c.want) << c.name;
    }
}

TEST(MpegProbe, FilesAndFixtures) {
    for (const char* name : {"cbr128.mp3", "vbr.mp3", "mpeg2-22k.mp3", "mpeg25-8k.mp3", "layer2.mp2", "id3v2.mp3",
                             "riff-wave.wav"}) {
        EXPECT_TRUE(IsMpegFile(mpegtest::U16(mpegtest::MpegFixture(name)))) << name;
    }
    TempDir dir;
    test::WriteBytes(dir.Path("pcm.wav"), Riff("WAVE", 1));
    EXPECT_FALSE(IsMpegFile(mpegtest::U16(dir.Path("pcm.wav"))));
    EXPECT_FALSE(IsMpegFile(mpegtest::U16(dir.Path("none.mp3"))));
}

TEST(MpegProbe, SyncSearchCrossesWindowsAndLeavesTheFileThere) {
    TempDir dir;
    // Syncs placed at the edges of the 512-byte windows (each window after the first starts with
    // the previous window's last 3 bytes, so the edges are at 509 + k * 509).
    for (int64_t at : {0, 1, 508, 509, 510, 511, 1018, 1019, 5000}) {
        SCOPED_TRACE(at);
        std::vector<uint8_t> bytes(static_cast<size_t>(at), 0x00);
        AppendFrame(bytes);
        test::WriteBytes(dir.Path("s.mp3"), bytes);
        FileReader f;
        ASSERT_TRUE(f.Open(mpegtest::U16(dir.Path("s.mp3"))));
        EXPECT_EQ(FindFrameSync(f), at);
        EXPECT_EQ(f.Seek(0, FileReader::kCurrent), at);
        // From just past it, nothing else is found.
        f.Seek(at + 1, FileReader::kBegin);
        EXPECT_EQ(FindFrameSync(f), FileReader::kSeekFailed);
    }
    // A sync whose fourth byte is past the end does not count.
    std::vector<uint8_t> tail(600, 0);
    tail.insert(tail.end(), {0xFF, 0xFB, 0x90});
    test::WriteBytes(dir.Path("t.mp3"), tail);
    FileReader f;
    ASSERT_TRUE(f.Open(mpegtest::U16(dir.Path("t.mp3"))));
    EXPECT_EQ(FindFrameSync(f), FileReader::kSeekFailed);
}

TEST(MpegProbe, MatchingSyncSkipsOtherVersionsAndLayers) {
    TempDir dir;
    std::vector<uint8_t> bytes(700, 0);
    const uint8_t layer2[4] = {0xFF, 0xFD, 0x90, 0x64};   // MPEG-1 Layer II
    const uint8_t mpeg2[4] = {0xFF, 0xF3, 0x90, 0x64};    // MPEG-2 Layer III
    std::memcpy(bytes.data() + 10, layer2, 4);
    std::memcpy(bytes.data() + 300, mpeg2, 4);
    AppendFrame(bytes);   // MPEG-1 Layer III at 700
    test::WriteBytes(dir.Path("m.mp3"), bytes);
    FileReader f;
    ASSERT_TRUE(f.Open(mpegtest::U16(dir.Path("m.mp3"))));
    EXPECT_EQ(FindFrameSync(f), 10);
    f.Seek(0, FileReader::kBegin);
    EXPECT_EQ(FindMatchingSync(f, 1, 3), 700);
    f.Seek(0, FileReader::kBegin);
    EXPECT_EQ(FindMatchingSync(f, 2, 3), 300);
    f.Seek(0, FileReader::kBegin);
    EXPECT_EQ(FindMatchingSync(f, 3, 3), FileReader::kSeekFailed);
}

}  // namespace
}  // namespace tl
