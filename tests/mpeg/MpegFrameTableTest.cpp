#include <gtest/gtest.h>

#include "MpegTestUtil.h"
#include "sources/mpeg/MpegFrameTable.h"
#include "sources/mpeg/MpegHeader.h"

namespace tl {
namespace {

MpegFrameTable Evenly(const StreamFormat& f, int frames, int64_t first = 100) {
    MpegFrameTable t;
    t.format = f;
    for (int i = 0; i < frames; ++i) t.offsets.push_back(first + int64_t{i} * f.frameBytes);
    return t;
}

// How far back decoding starts: Layer III far enough for the frame before the target to find all
// of its reservoir (511 bytes of main data in MPEG-1, 255 in MPEG-2 and 2.5); Layers I and II
// only for the synthesis filter's memory.
TEST(MpegFrameTable, SeekPointStartsEarlyEnoughToPrimeTheDecoder) {
    const StreamFormat l3{1, 3, 2, 44100, 128, 417, 1152};   // 379 bytes of main data a frame
    const StreamFormat l3Small{3, 3, 1, 8000, 8, 72, 576};   // 57 bytes of main data a frame
    const StreamFormat l2{1, 2, 2, 44100, 96, 313, 1152};
    const StreamFormat l1{1, 1, 2, 44100, 128, 136, 384};
    const struct {
        const char* name;
        StreamFormat format;
        int64_t frame;
        int64_t from;   // frame decoding starts at
    } cases[] = {
        {"layer 3, the first frame", l3, 0, 0}, {"layer 3, frame 1", l3, 1, 0},
        {"layer 3, frame 2", l3, 2, 0},         {"layer 3, frame 10", l3, 10, 7},
        {"layer 3, the last frame", l3, 99, 96}, {"layer 3, small frames", l3Small, 50, 44},
        {"layer 2", l2, 10, 9},                 {"layer 2, frame 1", l2, 1, 0},
        {"layer 1", l1, 10, 8},                 {"layer 1, frame 1", l1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MpegFrameTable t = Evenly(c.format, 100);
        MpegSeekPoint p;
        ASSERT_TRUE(SeekPointForFrame(t, c.frame, p));
        EXPECT_EQ(p.keepFrom, t.offsets[size_t(c.frame)]);
        EXPECT_EQ(p.readFrom, t.offsets[size_t(c.from)]);
        EXPECT_EQ(p.firstSample, c.frame * c.format.samplesPerFrame);
    }
    MpegSeekPoint p;
    EXPECT_FALSE(SeekPointForFrame(Evenly(l3, 100), 100, p));
    EXPECT_FALSE(SeekPointForFrame(Evenly(l3, 100), -1, p));
    EXPECT_FALSE(SeekPointForFrame(MpegFrameTable{}, 0, p));
}

// Decoding from the seek point with the priming frames' output thrown away gives, for every frame
// of the file, exactly what the whole file gives from that frame on; small input blocks (a little
// over the largest frame) make the
// thrown-away stretch run across several passes.
TEST(MpegFrameTable, DecodingFromASeekPointMatchesTheWholeFile) {
    for (const char* name : {"vbr.mp3", "id3v2.mp3", "mpeg25-8k.mp3", "layer2.mp2"}) {
        SCOPED_TRACE(name);
        const std::string path = mpegtest::MpegFixture(name);
        const auto bytes = test::ReadBytes(path);
        FileReader file;
        ASSERT_TRUE(file.Open(mpegtest::U16(path)));
        MpegFrameTable table;
        ASSERT_TRUE(WalkFrames(file, 0, file.Size(), table));
        ASSERT_GT(table.offsets.size(), 10u);
        const StreamFormat& f = table.format;
        const auto whole = mpegtest::DecodeFresh(bytes, f);
        for (int64_t frame = 0; frame < static_cast<int64_t>(table.offsets.size()); frame += 3) {
            SCOPED_TRACE(frame);
            MpegSeekPoint p;
            ASSERT_TRUE(SeekPointForFrame(table, frame, p));
            const std::vector<uint8_t> from(bytes.begin() + p.readFrom, bytes.end());
            MpegDecoderHolder holder;
            ASSERT_TRUE(holder.Create(f.channels));
            const auto got = mpegtest::DecodeBytes(from, f, holder, 3000, 4608, size_t(p.keepFrom - p.readFrom));
            const size_t at = static_cast<size_t>(p.firstSample * f.channels);
            ASSERT_LE(at, whole.size());
            EXPECT_EQ(got, std::vector<int16_t>(whole.begin() + static_cast<long>(at), whole.end()));
        }
    }
}

}  // namespace
}  // namespace tl
