// The lyrics view model as the window's timer drives it: which query each update makes, when the
// panes must be repainted, where the current line sits in scroll mode and how much of it is sung.
#include <gtest/gtest.h>

#include "lyrics/LyricsDocument.h"
#include "lyrics/LyricsViewModel.h"
#include "tests/lyrics/LyricsTestUtil.h"

namespace tl {
namespace {

constexpr int kStopped = 0, kPlaying = 1, kPaused = 2;

void Load(LyricsDocument& doc, std::u16string_view lrc) {
    doc.LoadFromBytes(test::Utf16Le(lrc), LyricsFileKind::Lrc, 0);
}

std::u16string CurrentText(const LyricsViewModel& model) {
    auto line = model.SlotLine(5);
    return line ? line->text.text : u"(none)";
}

TEST(LyricsViewModel, ScrollModeRaisesTheCurrentLineAsItsTimeRunsOut) {
    LyricsDocument doc;
    Load(doc, u"[00:02.00]zero\n[00:10.00]one\n[00:14.00]two\n[00:14.00]same\n[00:20.00]last\n");
    LyricsViewModel model(doc);
    model.SetSentenceMode(1);
    struct Case {
        int ms;
        const char16_t* current;
        int top;  // anchor 85, current line 20 pixels high
    };
    const Case cases[] = {
        {10000, u"one", 85},
        {12000, u"one", 75},   // half its time gone: half its height up
        {13900, u"one", 65},   // 85 - 19.5, truncated
        {14500, u"same", 83},  // of two lines at one time the later is current
        {21000, u"last", 85},  // no next line: it rests at the anchor
        {1000, u"zero", 85},   // before every cue: the first line, not lower than the anchor
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(model.Update(c.ms, kPlaying)) << c.ms;
        EXPECT_EQ(CurrentText(model), c.current) << c.ms;
        EXPECT_EQ(model.ScrollTop(85, 20), c.top) << c.ms;
    }
}

TEST(LyricsViewModel, ALineStartingWithTheNextRestsAtTheAnchor) {
    LyricsDocument doc;
    Load(doc, u"[00:00.00]only\n");
    LyricsViewModel model(doc);
    model.SetSentenceMode(1);
    model.Update(3000, kPlaying);
    EXPECT_EQ(CurrentText(model), u"only");
    EXPECT_EQ(model.ScrollTop(85, 20), 85);
}

TEST(LyricsViewModel, EachUpdateQueriesAsThePositionMoved) {
    LyricsDocument doc;
    Load(doc, u"[00:05.00]five\n[00:09.00]nine\n");
    LyricsViewModel model(doc);
    model.SetSentenceMode(2);
    EXPECT_TRUE(model.Update(9500, kPlaying));
    EXPECT_EQ(CurrentText(model), u"nine");
    EXPECT_EQ(model.SlotLine(4)->text.text, u"five");
    // Back to 2 s: more than a step back, so a full scan, which makes the first line current (a
    // cursor scan would have left "nine").
    EXPECT_TRUE(model.Update(2000, kPlaying));
    EXPECT_EQ(CurrentText(model), u"five");
    // Standing still and stopped: no query, no repaint.
    EXPECT_FALSE(model.Update(2000, kPlaying));
    EXPECT_TRUE(model.Update(9100, kStopped));  // the state changed
    EXPECT_EQ(CurrentText(model), u"five");
    EXPECT_FALSE(model.Update(9200, kStopped));
    EXPECT_EQ(CurrentText(model), u"five");
    // Paused at a new position still asks.
    EXPECT_TRUE(model.Update(9300, kPaused));
    EXPECT_EQ(CurrentText(model), u"nine");
    EXPECT_DOUBLE_EQ(model.LastPosition(), 9.3);
}

TEST(LyricsViewModel, ModeZeroMakesNoQueryAndSwitchingShowsTheLineAtOnce) {
    LyricsDocument doc;
    Load(doc, u"[00:01.00]first\n[00:10.00]second\n");
    LyricsViewModel model(doc);
    model.SetShowMode(0);
    EXPECT_TRUE(model.Update(500, kPlaying));  // the state is new
    EXPECT_FALSE(model.Update(10500, kPlaying));
    EXPECT_FALSE(model.Update(10800, kPlaying));
    EXPECT_EQ(doc.Window().Current().line, nullptr);  // nothing was asked of the document
    EXPECT_DOUBLE_EQ(model.LastPosition(), kForgottenLyricPosition);

    model.SetShowMode(2);
    model.ForgetPosition();
    EXPECT_TRUE(model.Update(10800, kPlaying));
    EXPECT_EQ(CurrentText(model), u"second");
    EXPECT_EQ(model.SlotLine(4)->text.text, u"first");
}

TEST(LyricsViewModel, OneSentenceModeAsksForTheCurrentLineOnly) {
    LyricsDocument doc;
    Load(doc, u"[00:01.00]a\n[00:02.00]b\n[00:03.00]c\n");
    LyricsViewModel model(doc);
    model.SetSentenceMode(0);
    EXPECT_TRUE(model.Update(2500, kPlaying));
    EXPECT_EQ(CurrentText(model), u"b");
    EXPECT_FALSE(model.SlotLine(4).has_value());
    EXPECT_FALSE(model.SlotLine(6).has_value());
    model.SetSentenceMode(7);  // a broken setting is taken as multi-sentence
    EXPECT_EQ(model.SentenceMode(), 2);
}

TEST(LyricsViewModel, WordsAreSungInTime) {
    LyricsDocument doc;
    Load(doc, u"[00:10.00]<00:10.00>Hello <00:11.00>world`<00:10.00>Bonjour <00:11.00>monde\n"
              u"[00:13.00]no tags\n"
              u"[00:20.00][00:40.00]<00:20.00>la <00:20.50>li\n");
    LyricsViewModel model(doc);
    model.SetSentenceMode(1);
    struct Case {
        int ms;
        std::optional<size_t> main, comparison;
    };
    const Case cases[] = {
        {10500, 6, 8},                          // "Hello ", "Bonjour "
        {11200, 11, 13},                        // both words
        {13500, std::nullopt, std::nullopt},    // a line without tags is drawn whole
        {20200, 3, std::nullopt},
        {40200, 3, std::nullopt},               // the repeated line sings from its own cue
        {40600, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        model.Update(c.ms, kPlaying);
        EXPECT_EQ(model.SungLength(false), c.main) << c.ms;
        EXPECT_EQ(model.SungLength(true), c.comparison) << c.ms;
    }
    model.Update(10500, kPlaying);
    EXPECT_EQ(CurrentText(model), u"Hello world");
    EXPECT_EQ(model.SlotLine(5)->comparison.text, u"Bonjour monde");
}

TEST(LyricsViewModel, NewLyricsOrANewStateRepaintWithoutLyrics) {
    LyricsDocument doc;
    doc.LoadForTrack(u"/no/such/track.mp3", {});
    LyricsViewModel model(doc);
    EXPECT_FALSE(model.Loaded());
    EXPECT_TRUE(model.Update(0, kPlaying));   // "not found" replaces "welcome"
    EXPECT_FALSE(model.Update(400, kPlaying));
    Load(doc, u"[00:00.00]x\n");
    EXPECT_TRUE(model.Update(400, kPlaying));
    EXPECT_TRUE(model.Update(400, kStopped));
}

}  // namespace
}  // namespace tl
