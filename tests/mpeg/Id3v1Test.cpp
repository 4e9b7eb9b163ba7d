/*
 * Checks the reading of ID3v1 tags, the 128 bytes at the end of a file, and the genre names that
 * go with their last byte. Most tests build a tag in memory and parse it directly; one writes
 * files to a temporary directory to check how the tag is found from the end. The text fields come
 * out as terminated UTF-16 strings.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "MpegTestUtil.h"
#include "sources/mpeg/Id3v1.h"

namespace tl {
namespace {

using test::TempDir;

// Lays the fields out at their fixed offsets. Text that is too long is cut, short text is followed
// by zero bytes, and text that fills its field gets no terminator. The comment is copied as 30 raw
// bytes, so the caller must supply that many and can place a track number in the last two.
std::array<uint8_t, 128> Tag(const char* title, const char* artist, const char* album, const char* year,
                             const uint8_t comment[30], uint8_t genre) {
    std::array<uint8_t, 128> t{};
    std::memcpy(t.data(), "TAG", 3);
    std::memcpy(t.data() + 3, title, std::min<size_t>(30, std::strlen(title)));
    std::memcpy(t.data() + 33, artist, std::min<size_t>(30, std::strlen(artist)));
    std::memcpy(t.data() + 63, album, std::min<size_t>(30, std::strlen(album)));
    std::memcpy(t.data() + 93, year, std::min<size_t>(4, std::strlen(year)));
    std::memcpy(t.data() + 97, comment, 30);
    t[127] = genre;
    return t;
}

// Stops at the first zero, so the field must be terminated, and anything left behind the
// terminator goes unnoticed.
std::u16string Str(const char16_t* s) { return std::u16string(s); }

TEST(Id3v1, TrailingSpacesGoAndFullFieldsStay) {
    uint8_t comment[30];
    std::memset(comment, 'c', 30);   // 30 bytes, so no track number
    const auto t = Tag("Song                          ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "Album", "1999", comment, 17);
    TrackTagInfo info;
    ASSERT_TRUE(ParseId3v1(t, info));
    EXPECT_EQ(Str(info.title), u"Song");
    // All 30 bytes are in use and the album starts right behind them; reading on to a terminator
    // would give "...0123Album".
    EXPECT_EQ(Str(info.artist), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    EXPECT_EQ(Str(info.album), u"Album");
    EXPECT_EQ(Str(info.comment), std::u16string(30, u'c'));
    EXPECT_EQ(info.year, 1999);
    EXPECT_EQ(info.track, 0);
    EXPECT_EQ(Str(info.genre), u"Rock");
}

TEST(Id3v1, Version11TrackAndUnknownGenre) {
    uint8_t comment[30] = {};
    std::memcpy(comment, "Note", 4);
    comment[28] = 0;
    comment[29] = 7;
    const auto t = Tag("T", "A", "B", " -12", comment, 255);
    TrackTagInfo info;
    // Filled beforehand so that the loop below can tell a field cleared to its end from one that
    // was left alone or only terminated.
    std::fill(std::begin(info.genre), std::end(info.genre), u'x');
    ASSERT_TRUE(ParseId3v1(t, info));
    EXPECT_EQ(info.track, 7);
    EXPECT_EQ(Str(info.comment), u"Note");
    EXPECT_EQ(info.year, -12);
    for (char16_t c : info.genre) ASSERT_EQ(c, u'\0');
}

TEST(Id3v1, YearLikeTheCLibrary) {
    // Leading spaces and a sign are accepted, and the number ends at the first other character, so
    // "19 9" gives 19. No digits at all give 0.
    const struct { const char* year; int32_t want; } cases[] = {
        {"2024", 2024}, {"  7x", 7}, {"+42", 42}, {"abcd", 0}, {"", 0}, {"19 9", 19},
    };
    uint8_t comment[30] = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        TrackTagInfo info;
        ASSERT_TRUE(ParseId3v1(Tag("", "", "", c.year, comment, 0), info));
        EXPECT_EQ(info.year, c.want);
    }
}

TEST(Id3v1, NeedsTagBytes) {
    std::array<uint8_t, 128> t{};
    std::memcpy(t.data(), "TAX", 3);
    TrackTagInfo info;
    EXPECT_FALSE(ParseId3v1(t, info));
}

TEST(Id3v1, ReadsTheLastBytesOfAFile) {
    TempDir dir;
    uint8_t comment[30] = {};
    const auto tag = Tag("Title", "Artist", "Album", "2001", comment, 146);
    std::vector<uint8_t> bytes(1000, 0xAA);
    bytes.insert(bytes.end(), tag.begin(), tag.end());
    test::WriteBytes(dir.Path("a.mp3"), bytes);
    TrackTagInfo info;
    ASSERT_TRUE(ReadId3v1(mpegtest::U16(dir.Path("a.mp3")), info));
    EXPECT_EQ(Str(info.title), u"Title");
    EXPECT_EQ(Str(info.genre), u"Jpop");

    // Too short, and missing.
    test::WriteBytes(dir.Path("short.mp3"), std::vector<uint8_t>(tag.begin(), tag.begin() + 127));
    // These 127 bytes still begin with "TAG", so only the length can refuse them.
    EXPECT_FALSE(ReadId3v1(mpegtest::U16(dir.Path("short.mp3")), info));
    EXPECT_FALSE(ReadId3v1(mpegtest::U16(dir.Path("missing.mp3")), info));
    // The lame fixture carries one at the end.
    ASSERT_TRUE(ReadId3v1(mpegtest::U16(mpegtest::MpegFixture("id3v2.mp3")), info));
    EXPECT_EQ(Str(info.title), u"Front Tagged");
    EXPECT_EQ(Str(info.artist), u"Tunelume");
    EXPECT_EQ(info.year, 2024);
    EXPECT_EQ(info.track, 3);
    EXPECT_EQ(Str(info.genre), u"Jazz");
}

TEST(Id3v1, GenreNamesInTheEarlySpellings) {
    const struct { int n; const char16_t* name; } cases[] = {
        {0, u"Blues"}, {1, u"Classic Rock"}, {2, u"Country"}, {67, u"Psychadelic"}, {80, u"Folk"},
        {123, u"Acapella"}, {129, u"Hardcore"}, {140, u"Contemporary Christian"}, {146, u"Jpop"}, {147, u"Synthpop"},
    };
    for (const auto& c : cases) {
        char16_t text[23];
        // No terminator is left in the buffer, so GenreName has to write its own for Str to stop.
        std::fill(std::begin(text), std::end(text), u'#');
        GenreName(c.n, text);
        EXPECT_EQ(Str(text), c.name) << c.n;
    }
    size_t longest = 0;
    for (int n = 0; n < kGenreCount; ++n) {
        EXPECT_FALSE(GenreNameView(n).empty()) << n;
        longest = std::max(longest, GenreNameView(n).size());
    }
    EXPECT_EQ(longest, 22u);   // fits the 23 characters callers give
    // Numbers outside the table must write nothing; the buffer is also too small for most names.
    char16_t untouched[4] = u"abc";
    GenreName(148, untouched);
    GenreName(-1, untouched);
    EXPECT_EQ(Str(untouched), u"abc");
}

}  // namespace
}  // namespace tl
