/*
 * Drives CueWalker through hand-picked positions over documents loaded from memory and compares
 * the lines that each call returns. Positions and durations are in milliseconds. Advance returns
 * the cues reached since the call before, and Flush returns those still waiting below a duration.
 * Both work on the same progress inside the walker, so the order of calls within a test matters.
 * Reset or a reload of the document starts that progress over.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lyrics/CueWalker.h"
#include "lyrics/LyricsDocument.h"
#include "tests/lyrics/LyricsTestUtil.h"

namespace tl {
namespace {

using test::Utf16Le;
using Lines = std::vector<std::u16string>;

TEST(CueWalker, PrintsEachCueOnceInCueOrder) {
    LyricsDocument doc;
    // The 5-second cue stands first in the file and shares its time with a later line, so both the
    // sorting by time and the file order for ties show in the result.
    doc.LoadFromBytes(Utf16Le(u"[00:05.00]b`B\n[00:01.00][00:09.00]a\n[00:05.00]c\n"), LyricsFileKind::Lrc, 0);
    CueWalker walker;
    EXPECT_EQ(walker.Advance(doc, 0), Lines{});
    EXPECT_EQ(walker.Advance(doc, 1000), (Lines{u"[00:01.00]a"}));
    EXPECT_EQ(walker.Advance(doc, 1000), Lines{});
    // A jump (a render faster than real time) prints everything it passed.
    EXPECT_EQ(walker.Advance(doc, 9500), (Lines{u"[00:05.00]b`B", u"[00:05.00]c", u"[00:09.00]a"}));
    EXPECT_EQ(walker.Advance(doc, 20000), Lines{});
}

TEST(CueWalker, FlushPrintsWhatStartsBeforeTheDurationOnce) {
    LyricsDocument doc;
    doc.LoadFromBytes(Utf16Le(u"[00:01.00]a\n[00:02.00]b\n[00:04.00]c\n[00:08.00]late\n"), LyricsFileKind::Lrc, 0);
    CueWalker walker;
    EXPECT_EQ(walker.Advance(doc, 1500), (Lines{u"[00:01.00]a"}));
    // The position fell back to 0 at the end of a 4-second track.
    EXPECT_EQ(walker.Advance(doc, 0), Lines{});
    // Only b is left below 4000: a was returned before the position fell back, and c starts
    // exactly at the duration, which is excluded.
    EXPECT_EQ(walker.Flush(doc, 4000), (Lines{u"[00:02.00]b"}));
    // The first Flush ends the walk, so c and late stay unprinted although both lie below 10000,
    // until Reset.
    EXPECT_EQ(walker.Flush(doc, 10000), Lines{});
    EXPECT_EQ(walker.Advance(doc, 10000), Lines{});
    walker.Reset();
    EXPECT_EQ(walker.Advance(doc, 1000), (Lines{u"[00:01.00]a"}));
}

TEST(CueWalker, StartsOverWhenTheDocumentIsReloaded) {
    LyricsDocument doc;
    doc.LoadFromBytes(Utf16Le(u"[00:01.00]a\n"), LyricsFileKind::Lrc, 0);
    CueWalker walker;
    EXPECT_EQ(walker.Advance(doc, 5000).size(), 1u);
    walker.Flush(doc, 5000);
    doc.LoadFromBytes(Utf16Le(u"[00:01.00]x\n"), LyricsFileKind::Lrc, 0);
    // No Reset is called here; the reload alone makes the walker forget that it had finished.
    EXPECT_EQ(walker.Advance(doc, 5000), (Lines{u"[00:01.00]x"}));
}

TEST(CueWalker, PlainTextLinesLoseTheirLineEnds) {
    LyricsDocument doc;
    doc.LoadFromBytes(Utf16Le(u"one\r\ntwo\n"), LyricsFileKind::PlainText, 0);
    CueWalker walker;
    // The third cue is the empty read after the final line feed, held as a single space; at
    // exactly 6000 it already counts as reached.
    EXPECT_EQ(walker.Advance(doc, 6000), (Lines{u"[00:00.00]one", u"[00:03.00]two", u"[00:06.00] "}));
    EXPECT_EQ(FormatCueLine(61.0, LyricLine{u"x\r\n", u"y"}), u"[01:01.00]x`y");
}

TEST(CueWalker, PrintsNothingWithoutLyrics) {
    LyricsDocument doc;
    CueWalker walker;
    EXPECT_EQ(walker.Advance(doc, 1000000), Lines{});
    EXPECT_EQ(walker.Flush(doc, 1000000), Lines{});
}

}  // namespace
}  // namespace tl
