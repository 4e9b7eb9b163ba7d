/*
 * Checks how many bytes of an MPEG file are tags rather than audio, at the front, at the back, and
 * then both together on a real file. The first two tests are tables that call the size functions
 * on byte vectors in memory. The last writes a file with tags on both sides of a filler block and
 * expects the span found through a FileReader to match the offsets noted while building it. Small
 * builders make the ID3v1 and APE blocks that the trailing-tag and span tests share.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "MpegTestUtil.h"
#include "sources/mpeg/MpegTags.h"

namespace tl {
namespace {

using Bytes = std::vector<uint8_t>;

// Sizes are syncsafe, seven bits a byte: 2, 1 gives 2 * 128 + 1 = 257, plus the 10 header bytes.
// Flag 0x10 adds a 10-byte footer for version 4 only, and a malformed or short header gives 0.
TEST(MpegTags, Id3v2SizeFromItsHeader) {
    const struct {
        const char* name;
        Bytes head;
        int64_t size;
    } cases[] = {
        {"v2.3, 257 bytes", {'I', 'D', '3', 3, 0, 0, 0, 0, 2, 1}, 10 + 257},
        {"largest syncsafe size", {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}, 10 + 0x0FFFFFFF},
        {"v2.4 with footer", {'I', 'D', '3', 4, 0, 0x10, 0, 0, 1, 0}, 10 + 128 + 10},
        {"v2.4 without footer", {'I', 'D', '3', 4, 0, 0x00, 0, 0, 1, 0}, 10 + 128},
        {"v2.3 has no footer flag", {'I', 'D', '3', 3, 0, 0x10, 0, 0, 1, 0}, 10 + 128},
        {"size byte with the high bit", {'I', 'D', '3', 3, 0, 0, 0, 0, 0x80, 0}, 0},
        {"version 0xFF", {'I', 'D', '3', 0xFF, 0, 0, 0, 0, 1, 0}, 0},
        {"not a tag", {'I', 'D', '4', 3, 0, 0, 0, 0, 1, 0}, 0},
        {"cut short", {'I', 'D', '3', 3, 0, 0, 0, 0, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Id3v2TagBytes(c.head), c.size);
    }
}

Bytes Id3v1() {
    Bytes t(128, 'x');
    std::memcpy(t.data(), "TAG", 3);
    return t;
}

// An APE header or footer: size counts the items and the footer.
Bytes ApeBlock(uint32_t size, bool hasHeader, bool isHeader) {
    Bytes b(32, 0);
    std::memcpy(b.data(), "APETAGEX", 8);
    b[8] = 0xD0, b[9] = 0x07;   // version 2000
    // Little-endian: 5000 (0x1388) is stored as 0x88, 0x13, 0, 0.
    for (int i = 0; i < 4; ++i) b[12 + i] = static_cast<uint8_t>(size >> (8 * i));
    b[23] = static_cast<uint8_t>((hasHeader ? 0x80 : 0) | (isHeader ? 0x20 : 0));
    return b;
}

// The size field leaves the header out, so 100 item bytes with a header store 132 but occupy 164;
// only the footer's 0x80 flag tells the two layouts apart.
Bytes Ape(uint32_t items, bool withHeader) {
    Bytes t;
    if (withHeader) t = ApeBlock(items + 32, true, true);
    t.resize(t.size() + items, 0x55);
    const Bytes footer = ApeBlock(items + 32, withHeader, false);
    t.insert(t.end(), footer.begin(), footer.end());
    return t;
}

TEST(MpegTags, TrailingTagsFromTheTail) {
    const Bytes audio(1000, 0xAA);
    auto join = [&](std::initializer_list<Bytes> parts) {
        Bytes all = audio;
        for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const struct {
        const char* name;
        Bytes file;
        int64_t tags;
    } cases[] = {
        {"none", join({}), 0},
        {"ID3v1", join({Id3v1()}), 128},
        {"APE with header", join({Ape(100, true)}), 100 + 64},
        {"APE without header", join({Ape(100, false)}), 100 + 32},
        {"APE then ID3v1", join({Ape(40, true), Id3v1()}), 40 + 64 + 128},
        {"APE claiming more than the file", join({ApeBlock(5000, true, false)}), 1032},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto n = static_cast<int64_t>(c.file.size());
        const size_t tail = std::min<size_t>(c.file.size(), kTailTagBytes);
        // The whole file's length goes in beside the tail, so an oversized claim can be capped:
        // 5000 + 64 becomes 1032 here.
        EXPECT_EQ(TrailingTagBytes(std::span<const uint8_t>(c.file.data() + c.file.size() - tail, tail), n), c.tags);
    }
}

TEST(MpegTags, AudioSpanOfAFile) {
    test::TempDir dir;
    Bytes file = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 20};
    file.resize(file.size() + 20 + 10, 0xFF);   // body and footer: all bytes a search could misread
    const Bytes second = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 5, 1, 2, 3, 4, 5};
    file.insert(file.end(), second.begin(), second.end());
    // Two tags in a row must be skipped: 10 + 20 + 10 bytes, then 10 + 5, so audio begins at 55.
    const size_t begin = file.size();
    file.resize(file.size() + 500, 0xAA);
    const size_t end = file.size();
    const Bytes ape = Ape(60, false);
    file.insert(file.end(), ape.begin(), ape.end());
    const Bytes v1 = Id3v1();
    file.insert(file.end(), v1.begin(), v1.end());
    const std::string path = dir.Path("span.mp3");
    test::WriteBytes(path, file);
    FileReader reader;
    ASSERT_TRUE(reader.Open(mpegtest::U16(path)));
    MpegAudioSpan span;
    ASSERT_TRUE(FindAudioSpan(reader, span));
    EXPECT_EQ(span.begin, static_cast<int64_t>(begin));
    EXPECT_EQ(span.end, static_cast<int64_t>(end));

    // Nothing but a tag: an empty span, never one that runs backwards.
    test::WriteBytes(path, Bytes{'I', 'D', '3', 3, 0, 0, 0, 0, 0x7F, 0, 'T', 'A', 'G'});
    ASSERT_TRUE(reader.Open(mpegtest::U16(path)));
    ASSERT_TRUE(FindAudioSpan(reader, span));
    // The header claims 127 * 128 = 16256 bytes in a 13-byte file, so an uncapped begin would lie
    // past the end.
    EXPECT_EQ(span.begin, span.end);
}

}  // namespace
}  // namespace tl
