// Lyrics files in UTF-16 with a byte-order mark and in the multi-byte code pages.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lyrics/LyricsDocument.h"
#include "platform/Text.h"
#include "tests/lyrics/LyricsTestUtil.h"

namespace tl {
namespace {

using test::Utf16Le;

// A copy of the lines, cues and offset that outlives its document. The defaulted comparison takes
// the times as exact doubles, so two loads are equal only if they computed the same values.
struct Snapshot {
    std::vector<LyricLine> lines;
    std::vector<LyricCue> cues;
    double offset;
    bool operator==(const Snapshot&) const = default;
};

// Code page 0 stands for the locale's charset, which is why tests that pass UTF-8 bytes with it
// are skipped under another locale.
Snapshot Load(std::string_view bytes, LyricsFileKind kind, uint32_t codePage) {
    LyricsDocument doc;
    doc.LoadFromBytes(bytes, kind, codePage);
    Snapshot s{doc.Lines(), {}, doc.Offset()};
    for (int i = 0; i < doc.CueCount(); ++i) s.cues.push_back(doc.Cue(i));
    return s;
}

// Covers the reader's main cases in one text: an information tag, an offset ahead of the cues, a
// comparison text, a line with two tags, and a bracketed word within a line. The five lines give
// three lyric lines and four cues.
const std::u16string kSong =
    u"[ti:\u6B4C]\r\n"
    u"[offset:500]\r\n"
    u"[00:01.00]\u4E2D\u6587\u6B4C\u8BCD`Chinese lyrics\r\n"
    u"[00:03.50][00:07.25]\u526F\u6B4C chorus\r\n"
    u"[00:05.00]\u7B2C\u4E8C\u884C [\u6CE8] end\r\n";

TEST(LyricsEncoding, Utf16Utf8AndGbkGiveTheSameDocument) {
    if (SystemCharset() != "UTF-8") GTEST_SKIP() << "the locale's charset is " << SystemCharset();
    const std::optional<std::string> gbk = EncodeCharset(kSong, CodePageCharset(936));
    ASSERT_TRUE(gbk.has_value());
    // Decoding back guards the sample itself: if a character were lost in GBK, the comparisons
    // below would fail for a reason unrelated to the reader.
    ASSERT_EQ(DecodeCharset(*gbk, "CP936"), kSong);  // the sample is representable

    const Snapshot unicode = Load(Utf16Le(kSong), LyricsFileKind::Lrc, 936);
    ASSERT_EQ(unicode.cues.size(), 4u);
    ASSERT_EQ(unicode.lines.size(), 3u);
    EXPECT_EQ(unicode.lines[0].text, u"\u4E2D\u6587\u6B4C\u8BCD");
    EXPECT_EQ(unicode.lines[0].comparison, std::u16string(u"Chinese lyrics"));
    // The bracketed word is dropped but the spaces on both sides of it stay, hence two in a row.
    EXPECT_EQ(unicode.lines[2].text, u"\u7B2C\u4E8C\u884C  end");
    EXPECT_EQ(unicode.cues[0], (LyricCue{0, 0.5}));

    EXPECT_EQ(Load(Utf16ToUtf8(kSong), LyricsFileKind::Lrc, 0), unicode);
    EXPECT_EQ(Load(*gbk, LyricsFileKind::Lrc, 936), unicode);
    // The mark decides: Unicode text reads the same whatever the code page.
    EXPECT_EQ(Load(Utf16Le(kSong), LyricsFileKind::Lrc, 0), unicode);
    // Plain text too.
    EXPECT_EQ(Load(*gbk, LyricsFileKind::PlainText, 936), Load(Utf16Le(kSong), LyricsFileKind::PlainText, 0));
}

// In the 950 and 932 samples a character's second byte can lie in the ASCII range, here 0x71 and
// 0x7B, so a decoder has to take both bytes together to get the text right.
TEST(LyricsEncoding, CodePagesDecodeTheirSamples) {
    const struct {
        uint32_t codePage;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {950, "\xA4\xA4\xA4\xE5\xBA\x71\xB5\xFC", u"\u4E2D\u6587\u6B4C\u8A5E"},
        {932, "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x89\xCC", u"\u65E5\u672C\u8A9E\u306E\u6B4C"},
        {949, "\xC7\xD1\xB1\xB9\xBE\xEE\x20\xB3\xEB\xB7\xA1", u"\uD55C\uAD6D\uC5B4 \uB178\uB798"},
        {1256, "\xC3\xDB\xE4\xED\xC9\x20\xDA\xD1\xC8\xED\xC9",
         u"\u0623\u063A\u0646\u064A\u0629 \u0639\u0631\u0628\u064A\u0629"},
        {874, "\xE0\xBE\xC5\xA7\xE4\xB7\xC2", u"\u0E40\u0E1E\u0E25\u0E07\u0E44\u0E17\u0E22"},
        {936, "\xD6\xD0\xCE\xC4\xB8\xE8\xB4\xCA", u"\u4E2D\u6587\u6B4C\u8BCD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        // The time tag is plain ASCII, which these code pages share, so the cue must come out at
        // 2.0 whichever one decodes the line.
        const Snapshot s = Load("[00:02.00]" + c.bytes + "\n", LyricsFileKind::Lrc, c.codePage);
        ASSERT_EQ(s.lines.size(), 1u);
        EXPECT_EQ(s.lines[0].text, c.text);
        EXPECT_EQ(s.cues, (std::vector<LyricCue>{{0, 2.0}}));
    }
}

TEST(LyricsEncoding, AUtf8MarkIsNotPartOfTheFirstLine) {
    if (SystemCharset() != "UTF-8") GTEST_SKIP() << "the locale's charset is " << SystemCharset();
    const std::string mark = "\xEF\xBB\xBF";
    Snapshot lrc = Load(mark + "[00:01.00]A\n", LyricsFileKind::Lrc, 0);
    ASSERT_EQ(lrc.lines.size(), 1u);
    EXPECT_EQ(lrc.lines[0].text, u"A");
    Snapshot txt = Load(mark + "A\nB\n", LyricsFileKind::PlainText, 0);
    EXPECT_EQ(txt.lines[0].text, u"A\n");
    // Only at the start of the file.
    Snapshot later = Load("[00:01.00]A\n" + mark + "[00:02.00]B\n", LyricsFileKind::Lrc, 0);
    // A mark further into the file is ordinary text. It stands before the tag, and text before a
    // first tag is kept, so it ends up in front of B.
    EXPECT_EQ(later.lines[1].text, u"\uFEFFB");
}

TEST(LyricsEncoding, BytesTheCodePageCannotConvertBecomeReplacements) {
    // 0x81 0x20 is no GBK character; the line is kept with a replacement.
    const Snapshot s = Load("[00:01.00]\x81\x20ok\n[00:02.00]\xD6\xD0\n", LyricsFileKind::Lrc, 936);
    ASSERT_EQ(s.lines.size(), 2u);
    // Only 0x81 is replaced; the 0x20 after it is still read as a space. The following line
    // decodes normally, so the error does not spread.
    EXPECT_EQ(s.lines[0].text, u"\uFFFD ok");
    EXPECT_EQ(s.lines[1].text, u"\u4E2D");
    // Invalid UTF-8 as well.
    if (SystemCharset() == "UTF-8") {
        // 0xFF never occurs in UTF-8, and 0xC3 opens a two-byte sequence that "(" cannot continue.
        // Each becomes one replacement, and the "(" survives.
        const Snapshot u = Load("[00:01.00]a\xFF\xC3(\n", LyricsFileKind::Lrc, 0);
        EXPECT_EQ(u.lines[0].text, u"a\uFFFD\uFFFD(");
    }
}

// The second argument of Utf16Le leaves the mark out.
TEST(LyricsEncoding, UnicodeWithoutAMarkIsReadAsMultiByte) {
    // A file without the mark is byte text: the NUL after "[" ends the text of each line, so nothing is timed.
    const Snapshot s = Load(Utf16Le(u"[00:01.00]A\n", false), LyricsFileKind::Lrc, 0);
    EXPECT_TRUE(s.cues.empty());
}

// A number without a known charset does not make the load fail: the bytes are read as if code page
// 0 had been given, here as UTF-8.
TEST(LyricsEncoding, AnUnknownCodePageFallsBackToTheLocaleCharset) {
    if (SystemCharset() != "UTF-8") GTEST_SKIP() << "the locale's charset is " << SystemCharset();
    EXPECT_EQ(LyricsCharset(12345), "UTF-8");
    const Snapshot s = Load("[00:01.00]\xC3\xA9t\xC3\xA9\n", LyricsFileKind::Lrc, 12345);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].text, u"\u00E9t\u00E9");
}

}  // namespace
}  // namespace tl
