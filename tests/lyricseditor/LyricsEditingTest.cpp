// The lyrics editor's working copy: rows per cue, stamps that stay out of the document until a
// save, what a save writes (sorted, word tags kept with their rows) and what it does to the
// document.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lyrics/LrcWriter.h"
#include "lyrics/LyricsDocument.h"
#include "lyrics/LyricsEditing.h"
#include "platform/AtomicFile.h"
#include "tests/lyrics/LyricsTestUtil.h"

namespace tl {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::Utf16Le;
using test::WriteBytes;

void Load(LyricsDocument& doc, std::u16string_view lrc) {
    doc.LoadFromBytes(Utf16Le(lrc), LyricsFileKind::Lrc, 0);
}

std::vector<double> CueTimes(const LyricsDocument& doc) {
    std::vector<double> out;
    for (int i = 0; i < doc.CueCount(); ++i) out.push_back(doc.CueTime(i));
    return out;
}

std::vector<std::u16string> CueTexts(const LyricsDocument& doc) {
    std::vector<std::u16string> out;
    for (int i = 0; i < doc.CueCount(); ++i) out.push_back(doc.CueLine(i).text);
    return out;
}

std::vector<std::u16string> RowTexts(const LyricsEditing& e) {
    std::vector<std::u16string> out;
    for (const EditorRow& r : e.Rows()) out.push_back(r.line.text);
    return out;
}

class LyricsEditingTest : public ::testing::Test {
protected:
    TempDir dir{"editing"};
    const std::u16string path = dir.Path16("song.lrc");
    LyricsDocument doc;
};

TEST_F(LyricsEditingTest, ALineWithTwoCuesIsTwoRowsAndIsWrittenTwice) {
    Load(doc, u"[00:12.00][01:05.50]La la\n[00:30.00]Mid\n");
    LyricsEditing editing(doc);
    ASSERT_EQ(editing.RowCount(), 3);
    EXPECT_EQ(RowTexts(editing), (std::vector<std::u16string>{u"La la", u"Mid", u"La la"}));
    EXPECT_DOUBLE_EQ(editing.Row(0).start, 12.0);
    EXPECT_DOUBLE_EQ(editing.Row(2).start, 65.5);

    ASSERT_TRUE(editing.Stamp(2, 70.0));
    ASSERT_TRUE(editing.Save(path, doc));
    // Each copy of the line with its own tag; the stamp moved only its own row.
    EXPECT_EQ(ReadBytes(path), Utf16Le(u"[00:12.00]La la\n[00:30.00]Mid\n[01:10.00]La la\n"));
    EXPECT_EQ(CueTimes(doc), (std::vector<double>{12.0, 30.0, 70.0}));
    // Both cues still name the one line of the document.
    EXPECT_EQ(doc.Lines().size(), 2u);
    EXPECT_EQ(doc.Cue(0).line, doc.Cue(2).line);
}

TEST_F(LyricsEditingTest, StampsInPlayingOrderAreWrittenAsStamped) {
    Load(doc, u"[00:01.00]one\n[00:02.00]two\n[00:03.00]three\n");
    LyricsEditing editing(doc);
    const double stamps[] = {4.25, 9.5, 15.004};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(editing.Stamp(i, stamps[i]));
    EXPECT_TRUE(editing.Stamped());
    ASSERT_TRUE(editing.Save(path, doc));
    EXPECT_EQ(ReadBytes(path), Utf16Le(u"[00:04.25]one\n[00:09.50]two\n[00:15.00]three\n"));
    EXPECT_EQ(CueTimes(doc), (std::vector<double>{4.25, 9.5, 15.004}));
    EXPECT_FALSE(editing.Stamped());

    // The file reads back as the document now stands.
    LyricsDocument back;
    ASSERT_TRUE(back.LoadForTrack(dir.Path16("song.mp3"), {}));
    EXPECT_EQ(CueTexts(back), CueTexts(doc));
}

TEST_F(LyricsEditingTest, ARowStampedBeforeAnEarlierRowMovesUp) {
    Load(doc, u"[00:10.00]A\n[00:20.00]B\n[00:30.00]C\n[00:40.00]D\n");
    LyricsEditing editing(doc);
    ASSERT_TRUE(editing.Stamp(2, 15.0));   // C now comes before B
    ASSERT_TRUE(editing.Save(path, doc));

    EXPECT_EQ(ReadBytes(path), Utf16Le(u"[00:10.00]A\n[00:15.00]C\n[00:20.00]B\n[00:40.00]D\n"));
    EXPECT_EQ(CueTexts(doc), (std::vector<std::u16string>{u"A", u"C", u"B", u"D"}));
    EXPECT_EQ(CueTimes(doc), (std::vector<double>{10.0, 15.0, 20.0, 40.0}));
    // The rows follow the same order, and filling them from the document gives the same rows.
    EXPECT_EQ(RowTexts(editing), CueTexts(doc));
    EXPECT_TRUE(editing.HoldsDocument(doc));
    const LyricsEditing again(doc);
    EXPECT_EQ(RowTexts(again), RowTexts(editing));
}

TEST_F(LyricsEditingTest, EqualTimesKeepTheirRowOrder) {
    Load(doc, u"[00:10.00]A\n[00:20.00]B\n[00:30.00]C\n");
    LyricsEditing editing(doc);
    ASSERT_TRUE(editing.Stamp(0, 25.0));
    ASSERT_TRUE(editing.Stamp(2, 25.0));
    ASSERT_TRUE(editing.Save(path, doc));
    EXPECT_EQ(ReadBytes(path), Utf16Le(u"[00:20.00]B\n[00:25.00]A\n[00:25.00]C\n"));
    EXPECT_EQ(CueTexts(doc), (std::vector<std::u16string>{u"B", u"A", u"C"}));
}

TEST_F(LyricsEditingTest, StampsWithoutASaveLeaveTheDocumentAndTheFile) {
    WriteBytes(path, Utf16Le(u"[00:01.00]one\n[00:02.00]two\n"));
    ASSERT_TRUE(doc.LoadForTrack(dir.Path16("song.mp3"), {}));
    {
        LyricsEditing editing(doc);
        ASSERT_TRUE(editing.Stamp(0, 50.0));
        ASSERT_TRUE(editing.Stamp(1, 3.0));
        EXPECT_DOUBLE_EQ(editing.Row(0).start, 50.0);
    }
    EXPECT_EQ(CueTimes(doc), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(ReadBytes(path), Utf16Le(u"[00:01.00]one\n[00:02.00]two\n"));
}

TEST_F(LyricsEditingTest, StampsThatAreNoPositionAreRefused) {
    Load(doc, u"[00:01.00]one\n");
    LyricsEditing editing(doc);
    const struct {
        int row;
        double seconds;
    } refused[] = {
        {-1, 1.0}, {1, 1.0}, {0, -0.5}, {0, std::numeric_limits<double>::quiet_NaN()},
        {0, std::numeric_limits<double>::infinity()}, {0, kEndMarkerTime},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(editing.Stamp(c.row, c.seconds)) << c.row << " " << c.seconds;
    }
    EXPECT_FALSE(editing.Stamped());
    EXPECT_DOUBLE_EQ(editing.Row(0).start, 1.0);
    EXPECT_TRUE(editing.Stamp(0, 0.0));
}

TEST_F(LyricsEditingTest, WordTagsStayWithTheirRows) {
    // A chorus sung twice: the tags were written for the first cue; the second sings them 30 s on.
    Load(doc, u"[00:10.00][00:40.00]<00:10.00>Hel<00:10.50>lo`<00:10.00>Sa<00:10.25>lut\n[00:20.00]plain\n");
    LyricsEditing editing(doc);
    ASSERT_EQ(editing.RowCount(), 3);
    ASSERT_TRUE(editing.Stamp(0, 12.0));
    ASSERT_TRUE(editing.Stamp(2, 45.0));
    ASSERT_TRUE(editing.Save(path, doc));
    const std::string expected = Utf16Le(
        u"[00:12.00]<00:12.00>Hel<00:12.50>lo`<00:12.00>Sa<00:12.25>lut\n"
        u"[00:20.00]plain\n"
        u"[00:45.00]<00:45.00>Hel<00:45.50>lo`<00:45.00>Sa<00:45.25>lut\n");
    EXPECT_EQ(ReadBytes(path), expected);
    // The document sings them the same way: written from it, it gives the same file.
    EXPECT_EQ(LrcFileBytes(DocumentTimedLines(doc)), expected);
}

TEST_F(LyricsEditingTest, WordTagsFollowCuesThatTradePlaces) {
    // The cue the tags were written for goes late and the other one early: moved one at a time,
    // the tags would end up with the wrong cue.
    Load(doc, u"[00:10.00][01:00.00]<00:10.50>La <00:11.00>la\n");
    LyricsEditing editing(doc);
    ASSERT_TRUE(editing.Stamp(0, 59.8));
    ASSERT_TRUE(editing.Stamp(1, 10.0));
    ASSERT_TRUE(editing.Save(path, doc));
    const std::string expected =
        Utf16Le(u"[00:10.00]<00:10.50>La <00:11.00>la\n[00:59.80]<01:00.30>La <01:00.80>la\n");
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(LrcFileBytes(DocumentTimedLines(doc)), expected);
}

TEST_F(LyricsEditingTest, TheLoadedOffsetIsInTheTimesAndNoTagIsWrittenBack) {
    Load(doc, u"[ti:Song]\n[ar:Someone]\n[offset:1000]\n[00:10.00]X`Y\n[00:05.00] \n");
    LyricsEditing editing(doc);
    ASSERT_TRUE(editing.Save(path, doc));
    EXPECT_EQ(ReadBytes(path), Utf16Le(u"[00:04.00] \n[00:09.00]X`Y\n"));
}

TEST_F(LyricsEditingTest, AFailedSaveChangesNothing) {
    Load(doc, u"[00:10.00]A\n[00:20.00]B\n");
    LyricsEditing editing(doc);
    ASSERT_TRUE(editing.Stamp(1, 5.0));

    EXPECT_FALSE(editing.Save(dir.Path16("no/such/folder/song.lrc"), doc));
    WriteBytes(path, "old");
    SetAtomicWriteHookForTest([](const std::string&) { return false; });
    EXPECT_FALSE(editing.Save(path, doc));
    SetAtomicWriteHookForTest(nullptr);

    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(CueTimes(doc), (std::vector<double>{10.0, 20.0}));
    EXPECT_EQ(RowTexts(editing), (std::vector<std::u16string>{u"A", u"B"}));
    EXPECT_TRUE(editing.Stamped());
    EXPECT_DOUBLE_EQ(editing.Row(1).start, 5.0);

    // The stamps are still there to save once the file can be written.
    ASSERT_TRUE(editing.Save(path, doc));
    EXPECT_EQ(ReadBytes(path), Utf16Le(u"[00:05.00]B\n[00:10.00]A\n"));
}

TEST_F(LyricsEditingTest, ASaveWithoutRowsLeavesTheFile) {
    WriteBytes(path, Utf16Le(u"[ti:Only a title]\n"));
    ASSERT_TRUE(doc.LoadForTrack(dir.Path16("song.mp3"), {}));
    LyricsEditing editing(doc);
    EXPECT_EQ(editing.RowCount(), 0);
    EXPECT_FALSE(editing.Save(path, doc));
    EXPECT_EQ(ReadBytes(path), Utf16Le(u"[ti:Only a title]\n"));
}

TEST_F(LyricsEditingTest, ADocumentLoadedAgainUnderneathIsLeftAlone) {
    Load(doc, u"[00:10.00]mine\n[00:20.00]too\n");
    LyricsEditing editing(doc);
    ASSERT_TRUE(editing.Stamp(1, 2.0));
    // The next track opened while the editor was open.
    Load(doc, u"[00:01.00]other\n[00:02.00]track\n");
    EXPECT_FALSE(editing.HoldsDocument(doc));

    ASSERT_TRUE(editing.Save(path, doc));
    EXPECT_EQ(ReadBytes(path), Utf16Le(u"[00:02.00]too\n[00:10.00]mine\n"));
    EXPECT_EQ(CueTexts(doc), (std::vector<std::u16string>{u"other", u"track"}));
    EXPECT_EQ(CueTimes(doc), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(RowTexts(editing), (std::vector<std::u16string>{u"too", u"mine"}));
}

TEST(LyricsDocumentTrack, NamesTheTrackOfTheLastLoad) {
    TempDir dir{"track"};
    WriteBytes(dir.Path16("a.lrc"), Utf16Le(u"[00:01.00]a\n"));
    LyricsDocument doc;
    EXPECT_TRUE(doc.Track().empty());
    ASSERT_TRUE(doc.LoadForTrack(dir.Path16("a.mp3"), {}));
    EXPECT_EQ(doc.Track(), dir.Path16("a.mp3"));
    EXPECT_FALSE(doc.LoadForTrack(dir.Path16("b.mp3"), {}));
    EXPECT_EQ(doc.Track(), dir.Path16("b.mp3"));
    doc.Clear();
    EXPECT_TRUE(doc.Track().empty());
}

}  // namespace
}  // namespace tl
