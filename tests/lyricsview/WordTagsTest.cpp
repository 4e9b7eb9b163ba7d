// Word tags inside lyric lines: what the display shows, which words are sung when, and that shifts
// and every writer keep the tags with their line.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "lyrics/CueWalker.h"
#include "lyrics/LrcWriter.h"
#include "lyrics/LyricsCommands.h"
#include "lyrics/LyricsDocument.h"
#include "lyrics/WordTags.h"
#include "tests/lyrics/LyricsTestUtil.h"

namespace tl {
namespace {

using test::Utf16Le;

TEST(WordTags, TagsLeaveTheDisplayTextAndMarkWhereEachWordStarts) {
    struct Case {
        const char16_t* line;
        const char16_t* text;
        std::vector<WordTag> words;
    };
    const Case cases[] = {
        {u"<00:10.00>Hello <00:11.00>world", u"Hello world", {{0, 10.0}, {6, 11.0}}},
        {u"Hello <00:11.00>world", u"Hello world", {{6, 11.0}}},
        {u"<01:02.5>a<1:3>b", u"ab", {{0, 62.5}, {1, 63.0}}},
        // A time shifted before the start of the track, as the writer puts it.
        {u"<00:-0.30>x", u"x", {{0, -0.3}}},
        {u"<00:-1.00>x", u"x", {{0, -1.0}}},  // not mistaken for "no time"
        // Not tags: they stay text.
        {u"I <3 you", u"I <3 you", {}},
        {u"<ab:cd>", u"<ab:cd>", {}},
        {u"<00:10.00", u"<00:10.00", {}},
        {u"<:10>x", u"<:10>x", {}},
        {u"<00:>x", u"<00:>x", {}},
        {u"<<00:01.00>>", u"<>", {{1, 1.0}}},
        {u"", u"", {}},
    };
    for (const Case& c : cases) {
        const TaggedText t = ReadWordTags(c.line);
        EXPECT_EQ(t.text, std::u16string(c.text)) << Utf16ToUtf8(c.line);
        ASSERT_EQ(t.words.size(), c.words.size()) << Utf16ToUtf8(c.line);
        for (size_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(t.words[i].offset, c.words[i].offset);
            EXPECT_NEAR(t.words[i].time, c.words[i].time, 1e-9);
        }
        EXPECT_EQ(HasWordTags(c.line), !c.words.empty());
    }
}

TEST(WordTags, WordsAreSungAsThePositionPassesTheirTags) {
    const TaggedText t = ReadWordTags(u"<00:10.00>Hello <00:11.00>world");
    EXPECT_EQ(SungLength(t, 9.9, 10.0), 0u);
    EXPECT_EQ(SungLength(t, 10.0, 10.0), 6u);   // "Hello "
    EXPECT_EQ(SungLength(t, 10.5, 10.0), 6u);
    EXPECT_EQ(SungLength(t, 11.2, 10.0), 11u);  // both
    // The same tags sung 60 s later (a repeated line).
    EXPECT_EQ(SungLength(t, 70.5, 70.0, 60.0), 6u);
    EXPECT_EQ(SungLength(t, 10.5, 70.0, 60.0), 0u);

    // Text in front of the first tag belongs to the line's own start.
    const TaggedText lead = ReadWordTags(u"Oh <00:12.00>yes");
    EXPECT_EQ(SungLength(lead, 10.5, 10.0), 3u);
    EXPECT_EQ(SungLength(lead, 12.0, 10.0), 6u);
    EXPECT_EQ(SungLength(ReadWordTags(u"plain"), 99.0, 0.0), 0u);
}

TEST(WordTags, ShiftMovesOnlyTheTags) {
    EXPECT_EQ(ShiftWordTags(u"<00:10.00>Hello <00:11.00>world", -0.5), u"<00:09.50>Hello <00:10.50>world");
    EXPECT_EQ(ShiftWordTags(u"<00:59.80>a <3", 0.5), u"<01:00.30>a <3");
    EXPECT_EQ(ShiftWordTags(u"no tags <here>", 3.0), u"no tags <here>");
    // Before the start of the track and back again.
    const std::u16string early = ShiftWordTags(u"<00:00.20>x", -0.5);
    EXPECT_EQ(ReadWordTags(early).text, u"x");
    EXPECT_NEAR(ReadWordTags(early).words.at(0).time, -0.3, 1e-9);
    EXPECT_EQ(ShiftWordTags(early, 0.5), u"<00:00.20>x");
}

void LoadTagged(LyricsDocument& doc) {
    doc.LoadFromBytes(Utf16Le(u"[ti:Song]\n"
                              u"[00:10.00]<00:10.00>Hello <00:11.00>world`<00:10.00>Bonjour <00:11.00>monde\n"
                              u"[00:14.00]plain line\n"
                              u"[00:20.00][01:20.00]<00:20.00>la <00:20.50>la\n"),
                      LyricsFileKind::Lrc, 0);
}

TEST(WordTagsInTheDocument, TheLineKeepsItsTagsAndShiftsMoveThemWithTheCues) {
    LyricsDocument doc;
    LoadTagged(doc);
    ASSERT_EQ(doc.CueCount(), 4);
    EXPECT_EQ(doc.CueLine(0).text, u"<00:10.00>Hello <00:11.00>world");
    EXPECT_EQ(*doc.CueLine(0).comparison, u"<00:10.00>Bonjour <00:11.00>monde");

    LyricsForward(doc);
    LyricsForward(doc);
    LyricsBackward(doc);  // 0.5 s earlier in all
    EXPECT_NEAR(doc.CueTime(0), 9.5, 1e-9);
    EXPECT_EQ(doc.CueLine(0).text, u"<00:09.50>Hello <00:10.50>world");
    EXPECT_EQ(*doc.CueLine(0).comparison, u"<00:09.50>Bonjour <00:10.50>monde");
    EXPECT_EQ(doc.CueLine(1).text, u"plain line");
    // A line named by two cues is shifted once.
    EXPECT_EQ(doc.CueLine(2).text, u"<00:19.50>la <00:20.00>la");
    EXPECT_EQ(&doc.CueLine(2), &doc.CueLine(3));
}

TEST(WordTagsInTheDocument, ARepeatedLineSingsItsTagsFromEachOfItsCues) {
    LyricsDocument doc;
    LoadTagged(doc);
    const LyricLine* chorus = &doc.CueLine(2);
    EXPECT_DOUBLE_EQ(doc.WordTagShift(chorus, 20.0), 0.0);
    EXPECT_DOUBLE_EQ(doc.WordTagShift(chorus, 80.0), 60.0);
    EXPECT_DOUBLE_EQ(doc.WordTagShift(&doc.CueLine(1), 14.0), 0.0);
    const LyricLine stranger{u"<00:01.00>x", std::nullopt};
    EXPECT_EQ(doc.LineIndex(&stranger), -1);
    EXPECT_DOUBLE_EQ(doc.WordTagShift(&stranger, 50.0), 0.0);
}

TEST(WordTagsInTheDocument, MovingTheCueTheTagsBelongToMovesThem) {
    LyricsDocument doc;
    LoadTagged(doc);
    doc.SetCueTime(0, 12.0);
    EXPECT_EQ(doc.CueLine(0).text, u"<00:12.00>Hello <00:13.00>world");
    // The chorus's later cue moves alone; its tags stay with the first one.
    doc.SetCueTime(3, 90.0);
    EXPECT_EQ(doc.CueLine(2).text, u"<00:20.00>la <00:20.50>la");
    EXPECT_DOUBLE_EQ(doc.WordTagShift(&doc.CueLine(3), 90.0), 70.0);
}

TEST(WordTagsInTheDocument, ShiftAndSaveRoundTripLosesNothing) {
    LyricsDocument doc;
    LoadTagged(doc);
    LyricsBackward(doc);
    test::TempDir dir;
    const std::u16string path = dir.Path16("song.lrc");
    ASSERT_TRUE(WriteLrcFile(path, DocumentTimedLines(doc)));
    const std::string bytes = test::ReadBytes(path);
    EXPECT_EQ(bytes, Utf16Le(u"[00:10.50]<00:10.50>Hello <00:11.50>world`<00:10.50>Bonjour <00:11.50>monde\n"
                             u"[00:14.50]plain line\n"
                             u"[00:20.50]<00:20.50>la <00:21.00>la\n"
                             // The repeated line's copy carries the tags its own cue sings.
                             u"[01:20.50]<01:20.50>la <01:21.00>la\n"));

    LyricsDocument back;
    ASSERT_TRUE(back.LoadForTrack(dir.Path16("song.mp3"), {}));
    ASSERT_EQ(back.CueCount(), doc.CueCount());
    for (int i = 0; i < doc.CueCount(); ++i) {
        EXPECT_NEAR(back.CueTime(i), doc.CueTime(i), 1e-9);
        // Every cue sings its words at the same moments as before the save.
        const LyricLine& was = doc.CueLine(i);
        const LyricLine& is = back.CueLine(i);
        const double wasShift = doc.WordTagShift(&was, doc.CueTime(i));
        const double isShift = back.WordTagShift(&is, back.CueTime(i));
        EXPECT_EQ(ReadWordTags(is.text).text, ReadWordTags(was.text).text);
        for (double t = doc.CueTime(i); t < doc.CueTime(i) + 2.0; t += 0.25)
            EXPECT_EQ(SungLength(ReadWordTags(is.text), t, back.CueTime(i), isShift),
                      SungLength(ReadWordTags(was.text), t, doc.CueTime(i), wasShift)) << i << " at " << t;
        EXPECT_EQ(is.comparison.has_value(), was.comparison.has_value());
    }
    // Shifting back gives the file as it was first read.
    LyricsForward(back);
    LyricsDocument original;
    LoadTagged(original);
    for (int i = 0; i < original.CueCount(); ++i) {
        EXPECT_NEAR(back.CueTime(i), original.CueTime(i), 1e-9);
        const double shift = original.WordTagShift(&original.CueLine(i), original.CueTime(i));
        EXPECT_EQ(back.CueLine(i).text, ShiftWordTags(original.CueLine(i).text, shift)) << i;
        EXPECT_EQ(back.CueLine(i).comparison, original.CueLine(i).comparison) << i;
        EXPECT_DOUBLE_EQ(back.WordTagShift(&back.CueLine(i), back.CueTime(i)), 0.0);
    }
}

TEST(WordTagsInTheDocument, TheHeadlessCueLinesPrintTheTags) {
    LyricsDocument doc;
    LoadTagged(doc);
    LyricsForward(doc);
    CueWalker walker;
    const std::vector<std::u16string> lines = walker.Advance(doc, 15000);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], u"[00:09.50]<00:09.50>Hello <00:10.50>world`<00:09.50>Bonjour <00:10.50>monde");
    EXPECT_EQ(lines[1], u"[00:13.50]plain line");
}

}  // namespace
}  // namespace tl
