// Queries, shifting, editing and loading of the lyrics document.
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "lyrics/LyricsCommands.h"
#include "lyrics/LyricsDocument.h"
#include "tests/lyrics/LyricsTestUtil.h"

namespace tl {
namespace {

using test::TempDir;
using test::Utf16Le;
using test::WriteBytes;

// Utf16Le puts the byte-order mark in front, so the code page 0 given here plays no part in the
// decoding.
void LoadLrc(LyricsDocument& doc, std::u16string_view text) {
    doc.LoadFromBytes(Utf16Le(text), LyricsFileKind::Lrc, 0);
}

// The texts of the eleven slots ("-" for an empty one).
std::vector<std::u16string> SlotTexts(const LyricWindow& w) {
    std::vector<std::u16string> v;
    for (const LyricWindowSlot& s : w.slots) v.push_back(s.line ? s.line->text : u"-");
    return v;
}

// The two scans differ before the first cue: the cursor scan returns the window as the last query
// left it, while the full scan makes the first cue current although it has not started yet.
TEST(LyricsQueries, FullAndCursorScansBeforeTheFirstCue) {
    LyricsDocument doc;
    LoadLrc(doc, u"[00:05.00]five\n[00:09.00]nine\n");
    // Put something in the window first, so "unchanged" can be seen.
    ASSERT_NE(doc.FindWindow(9.5), nullptr);
    const std::vector<std::u16string> before = SlotTexts(doc.Window());

    const LyricWindow* cursor = doc.FindWindowFromCursor(2.0);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(SlotTexts(*cursor), before);
    EXPECT_EQ(doc.FindCurrentLineFromCursor(2.0), &doc.Window());
    EXPECT_EQ(SlotTexts(doc.Window()), before);

    const LyricWindow* full = doc.FindWindow(2.0);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->Current().line->text, u"five");
    EXPECT_EQ(full->Current().start, 5.0);
}

// A start time is inclusive: at 9.0 nine is current, at 8.999 still five. The times step back from
// 9.0 to 5.0 and then jump far ahead, so the cursor variant has to move in both directions. The
// last cue has no end and stays current at 1e6.
TEST(LyricsQueries, ACueIsCurrentFromItsOwnStart) {
    LyricsDocument doc;
    LoadLrc(doc, u"[00:05.00]five\n[00:09.00]nine\n");
    for (bool cursor : {false, true}) {
        SCOPED_TRACE(cursor);
        auto find = [&](double t) { return cursor ? doc.FindCurrentLineFromCursor(t) : doc.FindCurrentLine(t); };
        EXPECT_EQ(find(9.0)->Current().line->text, u"nine");
        EXPECT_EQ(find(8.999)->Current().line->text, u"five");
        EXPECT_EQ(find(5.0)->Current().line->text, u"five");
        EXPECT_EQ(find(1e6)->Current().line->text, u"nine");
    }
}

TEST(LyricsQueries, WindowOnTheSecondOfThreeLines) {
    LyricsDocument doc;
    LoadLrc(doc, u"[00:01.00]one\n[00:02.00]two\n[00:03.00]three\n");
    const LyricWindow* w = doc.FindWindow(2.5);
    ASSERT_NE(w, nullptr);
    // Slot 5 holds the current cue and slot 5 + n the cue n places after it, so "two" has its
    // neighbours in slots 4 and 6 and the rest are empty.
    EXPECT_EQ(SlotTexts(*w), (std::vector<std::u16string>{u"-", u"-", u"-", u"-", u"one", u"two", u"three", u"-",
                                                          u"-", u"-", u"-"}));
    EXPECT_EQ(w->slots[4].start, 1.0);
    EXPECT_EQ(w->slots[6].start, 3.0);
    // An empty slot has a start of 0.0 as well as no line, so a start of 0 alone does not tell
    // whether a slot is filled.
    EXPECT_EQ(w->slots[7].start, 0.0);
}

TEST(LyricsQueries, WindowHoldsFiveCuesEachSideAndNeverTheEndMarker) {
    std::u16string file;
    // Twenty cues, L0 to L19, one second apart from 10 s to 29 s, so that Ln starts at 10 + n
    // seconds.
    for (int i = 0; i < 20; ++i) file += u"[00:" + test::U16(std::to_string(10 + i)) + u".00]L" + test::U16(std::to_string(i)) + u"\n";
    LyricsDocument doc;
    LoadLrc(doc, file);
    // Builds the expected slots for a range of cue numbers, with "-" for numbers outside 0 to 19.
    auto texts = [](int from, int to) {
        std::vector<std::u16string> v;
        for (int i = from; i <= to; ++i) v.push_back(i < 0 || i > 19 ? u"-" : u"L" + test::U16(std::to_string(i)));
        return v;
    };
    // At 20.0 the current cue is L10, with L5 to L15 around it. At 29.5 it is L19, and the five
    // slots after it must stay empty instead of showing the end marker that follows the last cue.
    EXPECT_EQ(SlotTexts(*doc.FindWindow(20.0)), texts(5, 15));
    EXPECT_EQ(SlotTexts(*doc.FindWindowFromCursor(29.5)), texts(14, 24));
    EXPECT_EQ(SlotTexts(*doc.FindWindow(0.0)), texts(-5, 5));  // before every cue: the first is current
}

TEST(LyricsQueries, CurrentLineVariantsWriteSlotFiveOnly) {
    LyricsDocument doc;
    LoadLrc(doc, u"[00:01.00]one\n[00:02.00]two\n[00:03.00]three\n");
    doc.FindWindow(2.0);
    const LyricWindow* w = doc.FindCurrentLine(3.0);
    // The window was built around "two". FindCurrentLine then replaces slot 5 alone, so "three"
    // appears twice: as the current line and as the old neighbour in slot 6. Callers that need
    // matching neighbours have to use FindWindow.
    EXPECT_EQ(SlotTexts(*w), (std::vector<std::u16string>{u"-", u"-", u"-", u"-", u"one", u"three", u"three", u"-",
                                                          u"-", u"-", u"-"}));
    doc.FindCurrentLineFromCursor(1.5);
    EXPECT_EQ(doc.Window().Current().line->text, u"one");
    EXPECT_EQ(doc.Window().slots[6].line->text, u"three");
}

TEST(LyricsQueries, NothingToShowWithoutLyrics) {
    LyricsDocument fresh;
    EXPECT_EQ(fresh.FindWindow(1.0), nullptr);
    EXPECT_EQ(fresh.FindWindowFromCursor(1.0), nullptr);
    EXPECT_EQ(fresh.CueCount(), 0);

    TempDir dir;
    LyricsDocument doc;
    LoadLrc(doc, u"[00:01.00]one\n");
    doc.FindWindow(1.0);
    // A load that finds no file drops the lyrics held before, instead of keeping the old ones, and
    // also clears the window that the query above had filled.
    EXPECT_FALSE(doc.LoadForTrack(dir.Path16("missing.mp3"), {}));
    EXPECT_FALSE(doc.Loaded());
    EXPECT_EQ(doc.CueCount(), 0);
    ASSERT_EQ(doc.Lines().size(), 1u);  // the line without text
    EXPECT_TRUE(doc.Lines()[0].text.empty());
    EXPECT_EQ(doc.Window().Current().line, nullptr);  // emptied
    using Query = const LyricWindow* (LyricsDocument::*)(double);
    for (Query q : {&LyricsDocument::FindCurrentLine, &LyricsDocument::FindWindow,
                    &LyricsDocument::FindCurrentLineFromCursor, &LyricsDocument::FindWindowFromCursor})
        EXPECT_EQ((doc.*q)(1.0), nullptr);
}

TEST(LyricsShift, MovesEveryCueAndMayGoNegative) {
    LyricsDocument doc;
    LoadLrc(doc, u"[00:00.20]a\n[00:03.00]b\n");
    doc.ShiftAll(-0.5);
    // 0.2 - 0.5 gives -0.3: times are not held at zero, so a later shift the other way can restore
    // the distances between cues.
    EXPECT_NEAR(doc.CueTime(0), -0.3, 1e-12);
    EXPECT_NEAR(doc.CueTime(1), 2.5, 1e-12);
    // The shifted time is what the queries see.
    EXPECT_EQ(doc.FindCurrentLine(2.6)->Current().line->text, u"b");
    // The second cue now starts at 2.5, so 2.6 finds b and 2.4 still finds a.
    EXPECT_EQ(doc.FindCurrentLine(2.4)->Current().line->text, u"a");
}

TEST(LyricsShift, CommandsMoveLinesAndAReloadRestoresTheFileTimes) {
    TempDir dir;
    WriteBytes(dir.Path16("song.lrc"), "[00:10.00]a\n[00:20.00]b\n");
    LyricsDocument doc;
    ASSERT_TRUE(doc.LoadForTrack(dir.Path16("song.mp3"), {}));
    // Each forward command moves the cues half a second earlier, so three take 10.0 to 8.5, and
    // one backward brings it to 9.0.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(RunLyricsCommand(doc, kCmdLyricsForward));
    EXPECT_DOUBLE_EQ(doc.CueTime(0), 8.5);
    EXPECT_DOUBLE_EQ(doc.CueTime(1), 18.5);
    EXPECT_TRUE(RunLyricsCommand(doc, kCmdLyricsBackward));
    EXPECT_DOUBLE_EQ(doc.CueTime(0), 9.0);
    // An id that is not a lyrics command returns false and leaves the times alone, so the caller
    // can tell that it was not handled.
    EXPECT_FALSE(RunLyricsCommand(doc, 40138));
    EXPECT_DOUBLE_EQ(doc.CueTime(0), 9.0);
    // The shifts live in the document only; the file was not written, so loading it again brings
    // 10.0 back.
    ASSERT_TRUE(doc.LoadForTrack(dir.Path16("song.mp3"), {}));
    EXPECT_DOUBLE_EQ(doc.CueTime(0), 10.0);

    // Nothing happens while no lyrics are loaded.
    doc.LoadForTrack(dir.Path16("other.mp3"), {});
    LyricsForward(doc);
    LyricsBackward(doc);
    EXPECT_EQ(doc.CueCount(), 0);
}

TEST(LyricsEditing, SetTimesThenSortKeepsTheEndMarkerLast) {
    LyricsDocument doc;
    LoadLrc(doc, u"[00:01.00]a\n[00:02.00]b\n[00:03.00]c`C\n");
    ASSERT_EQ(doc.CueCount(), 3);
    EXPECT_EQ(doc.CueLine(2).comparison, std::u16string(u"C"));
    // SetCueTime does not reorder anything. The indexes below therefore still refer to the loaded
    // order a, b, c until SortCues runs, which then gives c at 0.5, b at 2.0 and a at 7.0.
    doc.SetCueTime(0, 7.0);
    doc.SetCueTime(2, 0.5);
    // With three cues, index 3 is the end marker. Moving it to 0.1 would sort it among the cues
    // and break the queries that rely on it being last.
    doc.SetCueTime(3, 0.1);      // the end marker is out of reach
    doc.SetCueTime(-1, 0.1);
    doc.SetCueTime(1, 2e30);     // past the end marker: refused
    doc.SortCues();
    std::vector<std::u16string> order;
    for (int i = 0; i < doc.CueCount(); ++i) order.push_back(doc.CueLine(i).text);
    EXPECT_EQ(order, (std::vector<std::u16string>{u"c", u"b", u"a"}));
    EXPECT_EQ(doc.CueTime(0), 0.5);
    EXPECT_EQ(doc.CueTime(2), 7.0);
    // Far past the last cue the result is a, not the end marker.
    EXPECT_EQ(doc.FindCurrentLine(100.0)->Current().line->text, u"a");
}

TEST(LyricsLoad, FindsTheLrcThenTheTxtBesideTheTrack) {
    TempDir dir;
    LyricsDocument doc;
    const uint64_t g0 = doc.Generation();

    // Only the last extension of the track is replaced, so a.b.mp3 leads to a.b.txt and not to
    // a.txt.
    WriteBytes(dir.Path16("a.b.txt"), "first\nsecond\n");
    ASSERT_TRUE(doc.LoadForTrack(dir.Path16("a.b.mp3"), {}));
    EXPECT_TRUE(doc.Loaded());
    EXPECT_EQ(doc.CueCount(), 3);  // plain text: two lines and the empty last read
    EXPECT_EQ(doc.CueLine(1).text, u"second\n");
    // The generation changes with a load, which lets users of the document notice that its content
    // was replaced.
    EXPECT_NE(doc.Generation(), g0);

    // Both files exist now, and the timed one wins: a single cue instead of the three from the
    // plain text.
    WriteBytes(dir.Path16("a.b.lrc"), "[00:01.00]timed\n");
    ASSERT_TRUE(doc.LoadForTrack(dir.Path16("a.b.mp3"), {}));
    ASSERT_EQ(doc.CueCount(), 1);
    EXPECT_EQ(doc.CueLine(0).text, u"timed");
    EXPECT_EQ(doc.Cursor(), 0u);
}

TEST(LyricsLoad, AFolderNamedLikeTheLrcFallsBackToTheTxt) {
    TempDir dir;
    // The name song.lrc exists but cannot be read as a file, so finding the name must not be
    // enough to settle on it.
    ASSERT_EQ(mkdir((dir.path() + "/song.lrc").c_str(), 0755), 0);
    WriteBytes(dir.Path16("song.txt"), "plain\n");
    LyricsDocument doc;
    ASSERT_TRUE(doc.LoadForTrack(dir.Path16("song.mp3"), {}));
    EXPECT_EQ(doc.CueLine(0).text, u"plain\n");
}

TEST(LyricsLoad, UsesTheLyricsFolderAndCodePage) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir.path() + "/lyrics").c_str(), 0755), 0);
    // "中文" in GBK.
    WriteBytes(dir.Path16("lyrics/song.lrc"), "[00:01.00]\xD6\xD0\xCE\xC4\n");
    LyricsOptions options;
    options.useFolder = true;
    options.lyricsFolder = dir.Path16("lyrics/");
    options.codePage = 936;
    LyricsDocument doc;
    // The track's own folder does not exist; only its file name is used, joined to the lyrics
    // folder with the extension changed.
    ASSERT_TRUE(doc.LoadForTrack(u"/elsewhere/music/song.mp3", options));
    EXPECT_EQ(doc.CueLine(0).text, u"\u4E2D\u6587");
    // Without the folder option the search goes back to the track's own folder, where there is
    // nothing to find.
    options.useFolder = false;
    EXPECT_FALSE(doc.LoadForTrack(u"/elsewhere/music/song.mp3", options));
}

}  // namespace
}  // namespace tl
