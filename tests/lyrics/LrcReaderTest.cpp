// What the LRC and plain-text readers make of a file.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lyrics/LyricsDocument.h"
#include "tests/lyrics/LyricsTestUtil.h"

namespace tl {
namespace {

using test::Utf16Le;

// Loads UTF-16 text with its byte-order mark, so no code page is involved.
void LoadLrc(LyricsDocument& doc, std::u16string_view text) {
    doc.LoadFromBytes(Utf16Le(text), LyricsFileKind::Lrc, 0);
}

struct CueView {
    double start;
    std::u16string text;
    bool operator==(const CueView&) const = default;
};

std::vector<CueView> Cues(const LyricsDocument& doc) {
    std::vector<CueView> v;
    for (int i = 0; i < doc.CueCount(); ++i) v.push_back({doc.CueTime(i), doc.CueLine(i).text});
    return v;
}

void PrintTo(const CueView& c, std::ostream* os) { *os << c.start << ":" << Utf16ToUtf8(c.text); }

TEST(LrcReader, TwoTagsOnOneLineMakeTwoCuesNamingOneLine) {
    LyricsDocument doc;
    LoadLrc(doc, u"[00:12.00][01:05.50]La la\n");
    ASSERT_TRUE(doc.Loaded());
    ASSERT_EQ(doc.Lines().size(), 1u);
    EXPECT_EQ(doc.Lines()[0].text, u"La la");
    ASSERT_EQ(doc.CueCount(), 2);
    EXPECT_EQ(doc.Cue(0), (LyricCue{0, 12.0}));
    EXPECT_EQ(doc.Cue(1), (LyricCue{0, 65.5}));
}

TEST(LrcReader, SplitsTextAndComparisonTextAtTheBackquote) {
    const struct {
        const char16_t* line;
        const char16_t* text;
        const char16_t* comparison;  // null: none
    } cases[] = {
        {u"[00:05.00]Hello`Bonjour", u"Hello", u"Bonjour"},
        {u"[00:05.00]", u" ", nullptr},
        {u"[00:05.00]`Bonjour", u"Bonjour", nullptr},
        {u"[00:05.00]A``B`C", u"A", u"B"},
        {u"[00:05.00]A`", u"A", nullptr},
        {u"[00:05.00]```", u" ", nullptr},
        {u"[00:05.00]  two spaces ", u"  two spaces ", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.line));
        LyricsDocument doc;
        LoadLrc(doc, c.line);
        ASSERT_EQ(doc.Lines().size(), 1u);
        EXPECT_EQ(doc.Lines()[0].text, c.text);
        if (c.comparison) EXPECT_EQ(doc.Lines()[0].comparison, std::u16string(c.comparison));
        else EXPECT_FALSE(doc.Lines()[0].comparison.has_value());
    }
}

TEST(LrcReader, SortsCuesAndKeepsFileOrderForEqualTimes) {
    LyricsDocument doc;
    LoadLrc(doc, u"[00:09.00]C\n[00:05.00]First\n[00:01.00]A\n[00:05.00]Second\n");
    EXPECT_EQ(Cues(doc), (std::vector<CueView>{{1, u"A"}, {5, u"First"}, {5, u"Second"}, {9, u"C"}}));
    // Lines stay in reading order.
    ASSERT_EQ(doc.Lines().size(), 4u);
    EXPECT_EQ(doc.Lines()[0].text, u"C");
    // At the shared time the later one is current.
    const LyricWindow* w = doc.FindCurrentLine(5.0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Current().line->text, u"Second");
}

TEST(LrcReader, OffsetAppliesToTheCuesReadAfterIt) {
    const struct {
        const char16_t* file;
        std::vector<CueView> cues;
        double offset;
    } cases[] = {
        {u"[offset:1000]\n[00:10.00]X\n", {{9.0, u"X"}}, 1.0},
        {u"[00:10.00]X\n[offset:1000]\n", {{10.0, u"X"}}, 1.0},
        {u"[00:10.00]X[offset:1000][00:20.00]\n", {{10.0, u"X"}, {19.0, u"X"}}, 1.0},
        {u"[OFFSET:-250]\n[00:10.00]X\n", {{10.25, u"X"}}, -0.25},
        {u"[offset:500][offset:]\n[00:10.00]X\n", {{10.0, u"X"}}, 0.0},
        {u"[offset:1e999]\n[00:10.00]X\n", {{10.0, u"X"}}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.file));
        LyricsDocument doc;
        LoadLrc(doc, c.file);
        EXPECT_EQ(Cues(doc), c.cues);
        EXPECT_DOUBLE_EQ(doc.Offset(), c.offset);
    }
}

TEST(LrcReader, DropsBracketedWordsAndInformationTags) {
    LyricsDocument doc;
    LoadLrc(doc, u"[ti:Title]\r\n[ar:Artist]\r\n\r\nno tag here\r\n[00:10.00]I [really] mean it\r\n");
    EXPECT_EQ(Cues(doc), (std::vector<CueView>{{10.0, u"I  mean it"}}));
    EXPECT_EQ(doc.Lines().size(), 1u);
}

TEST(LrcReader, OnlyABracketedTokenInsideTheLineIsATag) {
    const struct {
        const char16_t* file;
        std::vector<CueView> cues;
    } cases[] = {
        // A token at the start of the line is never a tag.
        {u"00:01.00]X\n", {}},
        // Text before the first tag is kept.
        {u"Hello [00:01.00] world\n", {{1.0, u"Hello  world"}}},
        // A tag without its closing bracket is text.
        {u"[00:01.00]A[00:02.00\n", {{1.0, u"A00:02.00"}}},
        // Runs of brackets separate tokens like one bracket.
        {u"[[00:03.00]]B\n", {{3.0, u"B"}}},
        {u"[12]Digits only\n", {{0.0, u"Digits only"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.file));
        LyricsDocument doc;
        LoadLrc(doc, c.file);
        EXPECT_EQ(Cues(doc), c.cues);
    }
}

TEST(LrcReader, AFileWithInformationTagsOnlyIsLoadedButShowsNothing) {
    LyricsDocument doc;
    LoadLrc(doc, u"[ti:Title]\n[ar:Artist]\n");
    EXPECT_TRUE(doc.Loaded());
    EXPECT_EQ(doc.CueCount(), 0);
    EXPECT_EQ(doc.FindWindow(3.0), nullptr);
    EXPECT_EQ(doc.FindCurrentLine(3.0), nullptr);
    // The cursor scan keeps the (empty) window as it was.
    const LyricWindow* w = doc.FindWindowFromCursor(3.0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Current().line, nullptr);
}

TEST(PlainTextReader, SpreadsLinesThreeSecondsApart) {
    LyricsDocument doc;
    doc.LoadFromBytes(Utf16Le(u"one\ntwo\r\nthree\n"), LyricsFileKind::PlainText, 0);
    EXPECT_EQ(Cues(doc), (std::vector<CueView>{{0, u"one\n"}, {3, u"two\r\n"}, {6, u"three\n"}, {9, u" "}}));
    for (const LyricLine& l : doc.Lines()) EXPECT_FALSE(l.comparison.has_value());
    EXPECT_EQ(doc.Offset(), 0.0);

    // Without a final line feed there is no empty last read; tags are plain text here.
    doc.LoadFromBytes(Utf16Le(u"[00:05.00]a\nb"), LyricsFileKind::PlainText, 0);
    EXPECT_EQ(Cues(doc), (std::vector<CueView>{{0, u"[00:05.00]a\n"}, {3, u"b"}}));

    doc.LoadFromBytes(std::string(), LyricsFileKind::PlainText, 0);
    EXPECT_EQ(Cues(doc), (std::vector<CueView>{{0, u" "}}));
}

TEST(LineReader, CutsLongLinesInto2047UnitPiecesInBothModes) {
    const std::string longLine(5000, 'a');
    for (bool unicode : {true, false}) {
        SCOPED_TRACE(unicode ? "unicode" : "multi-byte");
        const std::string bytes =
            unicode ? Utf16Le(std::u16string(5000, u'a') + u"\nb") : longLine + "\nb";
        LyricsLineReader reader(bytes, 0);
        EXPECT_EQ(reader.Unicode(), unicode);
        std::vector<size_t> sizes;
        while (!reader.AtEnd()) sizes.push_back(reader.ReadLine().size());
        // 2047 + 2047 + 906 characters and the line feed, then "b" that meets the end.
        EXPECT_EQ(sizes, (std::vector<size_t>{2047, 2047, 907, 1}));
    }
    // A line of exactly 2047 bytes is followed by an empty read at the end.
    const std::string exactBytes(2047, 'x');
    LyricsLineReader exact(exactBytes, 0);
    EXPECT_EQ(exact.ReadLine().size(), 2047u);
    EXPECT_FALSE(exact.AtEnd());
    EXPECT_EQ(exact.ReadLine(), u"");
    EXPECT_TRUE(exact.AtEnd());
}

TEST(LineReader, ALongTaggedLineBecomesOneCueAndTheRestIsDropped) {
    // The second piece of the physical line has no tag of its own.
    LyricsDocument doc;
    LoadLrc(doc, u"[00:01.00]" + std::u16string(3000, u'x') + u"\n[00:02.00]next\n");
    ASSERT_EQ(doc.CueCount(), 2);
    EXPECT_EQ(doc.CueLine(0).text.size(), 2047u - 10u);
    EXPECT_EQ(doc.CueLine(1).text, u"next");
}

TEST(LineReader, ANulEndsTheTextOfItsLine) {
    LyricsDocument doc;
    doc.LoadFromBytes(std::string("[00:01.00]ab\0cd\n[00:02.00]ef\n", 29), LyricsFileKind::Lrc, 0);
    EXPECT_EQ(Cues(doc), (std::vector<CueView>{{1, u"ab"}, {2, u"ef"}}));
    doc.LoadFromBytes(Utf16Le(std::u16string(u"[00:01.00]ab\0cd\n", 16)), LyricsFileKind::Lrc, 0);
    EXPECT_EQ(Cues(doc), (std::vector<CueView>{{1, u"ab"}}));
}

}  // namespace
}  // namespace tl
