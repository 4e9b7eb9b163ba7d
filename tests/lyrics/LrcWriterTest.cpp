/*
 * Writes timed lines to LRC files in a temporary folder, then checks the exact bytes, the round
 * trip through LyricsDocument and what a failed write leaves behind. WriteLrcFile gets pairs of a
 * start time in seconds and a pointer to a line, so the lines are declared before the call and
 * outlive it. DocumentTimedLines supplies such pairs from a loaded document.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lyrics/LrcWriter.h"
#include "lyrics/LyricsDocument.h"
#include "platform/AtomicFile.h"
#include "tests/lyrics/LyricsTestUtil.h"

namespace tl {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::Utf16Le;
using test::WriteBytes;

TEST(LrcWriter, WritesTheMarkAndOneLinePerCue) {
    const LyricLine a{u"A", std::nullopt};
    const LyricLine ab{u"A", u"B"};
    TempDir dir;
    const std::u16string path = dir.Path16("out.lrc");
    ASSERT_TRUE(WriteLrcFile(path, {{1.0, &a}, {3.0, &ab}}));
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes, Utf16Le(u"[00:01.00]A\n[00:03.00]A`B\n"));
    ASSERT_EQ(bytes.size(), 2u + 2 * 12 + 2 * 14);
    // The explicit length is needed because the literal contains a NUL, where a plain conversion
    // would stop.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE[\0", 4));
    EXPECT_EQ(bytes.substr(24, 4), std::string("\n\0[\0", 4));  // a line feed alone ends the line
}

TEST(LrcWriter, WritesADocumentThatReadsBackTheSame) {
    LyricsDocument doc;
    // The offset takes 0.25 s off each cue on reading, so the intro goes from 0.25 to 0.0 and the
    // first chorus from 5.00 to 4.75, before the shift below takes another second off.
    doc.LoadFromBytes(
        Utf16Le(u"[ti:x]\n[offset:250]\n[00:00.25]intro\n[00:05.00][00:30.00]chorus`refrain\n[00:10.50]verse\n"),
        LyricsFileKind::Lrc, 0);
    // The intro lands exactly one second before the track starts and must still read back.
    doc.ShiftAll(-1.0);
    TempDir dir;
    const std::u16string path = dir.Path16("song.lrc");
    ASSERT_TRUE(WriteLrcFile(path, DocumentTimedLines(doc)));
    // One line per cue, shifted times with the offset in them, no information or offset tag.
    EXPECT_EQ(ReadBytes(path),
              Utf16Le(u"[00:-1.00]intro\n[00:03.75]chorus`refrain\n[00:09.25]verse\n[00:28.75]chorus`refrain\n"));

    LyricsDocument back;
    // Only song.lrc exists; the track's path serves to derive the name of the lyrics file beside
    // it.
    ASSERT_TRUE(back.LoadForTrack(dir.Path16("song.mp3"), {}));
    ASSERT_EQ(back.CueCount(), doc.CueCount());
    for (int i = 0; i < doc.CueCount(); ++i) {
        EXPECT_NEAR(back.CueTime(i), doc.CueTime(i), 1e-9);
        EXPECT_EQ(back.CueLine(i), doc.CueLine(i));
    }
}

TEST(LrcWriter, AFailedWriteLeavesTheOldFile) {
    TempDir dir;
    const LyricLine a{u"A", std::nullopt};
    EXPECT_FALSE(WriteLrcFile(dir.Path16("no/such/folder/x.lrc"), {{1.0, &a}}));

    const std::u16string path = dir.Path16("keep.lrc");
    WriteBytes(path, "old");
    // A hook that returns false makes the write fail, which must happen without touching the bytes
    // already at the path.
    SetAtomicWriteHookForTest([](const std::string&) { return false; });
    EXPECT_FALSE(WriteLrcFile(path, {{1.0, &a}}));
    // Clearing the hook keeps it from failing writes made by later tests.
    SetAtomicWriteHookForTest(nullptr);
    EXPECT_EQ(ReadBytes(path), "old");
}

}  // namespace
}  // namespace tl
