// Files that try to break the readers: they load, bounded, and keep the document's invariants.
#include <random>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "lyrics/LyricsDocument.h"
#include "tests/lyrics/LyricsTestUtil.h"

namespace tl {
namespace {

using test::TempDir;
using test::Utf16Le;
using test::WriteBytes;

// Cues sorted, equal times in reading order, every cue naming a line, the window sane.
void ExpectConsistent(LyricsDocument& doc) {
    // The ASSERT macros return from this helper alone, so a test goes on after a failed check in
    // here.
    for (int i = 0; i < doc.CueCount(); ++i) {
        ASSERT_GE(doc.Cue(i).line, 0);
        ASSERT_LT(static_cast<size_t>(doc.Cue(i).line), doc.Lines().size());
        ASSERT_LT(doc.CueTime(i), kEndMarkerTime);
        if (i > 0) {
            ASSERT_LE(doc.CueTime(i - 1), doc.CueTime(i));
            // Cues at one time must follow the order of their lines; equal line indexes pass too,
            // so one line may hold the same time twice.
            if (doc.CueTime(i - 1) == doc.CueTime(i)) {
                ASSERT_LE(doc.Cue(i - 1).line, doc.Cue(i).line);
            }
        }
    }
    // Times far before the first cue and far past the last one must be answered as well; a null
    // window is accepted and skips the slot check.
    for (double t : {-1e300, -1.0, 0.0, 1.0, 100.0, 1e300}) {
        if (const LyricWindow* w = doc.FindWindow(t)) {
            for (const LyricWindowSlot& s : w->slots) {
                if (s.line) {
                    // Slots hold bare pointers, so each non-null one must point into the current
                    // line vector; one left from an earlier load would most likely fall outside
                    // it.
                    ASSERT_TRUE(s.line >= doc.Lines().data() && s.line < doc.Lines().data() + doc.Lines().size());
                }
            }
        }
        doc.FindWindowFromCursor(t);
    }
}

TEST(LyricsHostile, HugeLinesAreReadInPieces) {
    // The tag takes 10 of the 2047 units in the first piece, which leaves 2037 for the text. The
    // later pieces of x carry no tag and add no cue, hence two cues in all.
    const std::string huge = "[00:01.00]" + std::string(900000, 'x') + "\n[00:02.00]after\n";
    LyricsDocument doc;
    doc.LoadFromBytes(huge, LyricsFileKind::Lrc, 936);
    ASSERT_EQ(doc.CueCount(), 2);
    EXPECT_EQ(doc.CueLine(0).text.size(), 2037u);
    EXPECT_EQ(doc.CueLine(1).text, u"after");
    doc.LoadFromBytes(Utf16Le(std::u16string(400000, u'y')), LyricsFileKind::PlainText, 0);
    EXPECT_EQ(doc.CueCount(), 196);  // 400000 / 2047 rounded up
    ExpectConsistent(doc);
}

TEST(LyricsHostile, ThousandsOfTagsOnALine) {
    std::string line;
    // The minutes run down from 4999 to 0, so the cues need sorting. The line is about 43,900
    // characters long and the first piece of 2047 ends inside a 9-character tag (227 * 9 = 2043),
    // which is why the count is only bounded from below.
    for (int i = 0; i < 5000; ++i) line += "[" + std::to_string(4999 - i) + ":00]";
    LyricsDocument doc;
    doc.LoadFromBytes(line + "end\n", LyricsFileKind::Lrc, 0);
    EXPECT_GT(doc.CueCount(), 2000);
    ExpectConsistent(doc);
}

TEST(LyricsHostile, ManyLinesInReverseOrderAreSorted) {
    std::string file;
    const int n = 50000;
    for (int i = n - 1; i >= 0; --i) file += "[" + std::to_string(i) + ":00]L\n";
    LyricsDocument doc;
    doc.LoadFromBytes(file, LyricsFileKind::Lrc, 0);
    ASSERT_EQ(doc.CueCount(), n);
    EXPECT_EQ(doc.CueTime(0), 0.0);
    // Minute 0 stands on the last line of the file, so the first cue after sorting names line n -
    // 1.
    EXPECT_EQ(doc.Cue(0).line, n - 1);
    EXPECT_EQ(doc.CueTime(n - 1), 60.0 * (n - 1));
    ExpectConsistent(doc);
}

TEST(LyricsHostile, RandomBytesInEveryCodePage) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(42);
    std::string bytes(64 * 1024, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    // Sprinkle tags and line ends so the parser's paths are taken.
    for (size_t i = 0; i + 12 < bytes.size(); i += 97) bytes.replace(i, 12, "\n[00:01.50]x");
    for (uint32_t cp : {0u, 936u, 950u, 1256u, 932u, 949u, 874u, 65001u, 99999u}) {
        SCOPED_TRACE(cp);
        for (auto kind : {LyricsFileKind::Lrc, LyricsFileKind::PlainText}) {
            LyricsDocument doc;
            doc.LoadFromBytes(bytes, kind, cp);
            EXPECT_GT(doc.CueCount(), 0);
            ExpectConsistent(doc);
            // Behind the FF FE mark the same bytes pair up into 16-bit units and the sprinkled
            // tags are no longer readable as such, so no cue count is expected here.
            doc.LoadFromBytes("\xFF\xFE" + bytes, kind, cp);
            ExpectConsistent(doc);
        }
    }
}

TEST(LyricsHostile, AFileOfNuls) {
    const std::string nuls(100000, '\0');
    LyricsDocument doc;
    // NULs hold no time tag: the document counts as loaded, yet has no cues.
    doc.LoadFromBytes(nuls, LyricsFileKind::Lrc, 0);
    EXPECT_TRUE(doc.Loaded());
    EXPECT_EQ(doc.CueCount(), 0);
    doc.LoadFromBytes(nuls, LyricsFileKind::PlainText, 936);
    EXPECT_EQ(doc.CueCount(), 49);  // 100000 bytes in pieces of 2047
    for (const LyricLine& l : doc.Lines()) EXPECT_EQ(l.text, u" ");
    doc.LoadFromBytes("\xFF\xFE" + nuls, LyricsFileKind::PlainText, 0);
    EXPECT_EQ(doc.CueCount(), 25);  // 50000 units in pieces of 2047
}

TEST(LyricsHostile, ALoneLastByteOfAUnicodeFileIsDropped) {
    LyricsDocument doc;
    // The extra byte is half a 16-bit unit. Read as a character of its own it would be a "B" after
    // the "A".
    doc.LoadFromBytes(Utf16Le(u"[00:01.00]A") + "\x42", LyricsFileKind::Lrc, 0);
    ASSERT_EQ(doc.CueCount(), 1);
    EXPECT_EQ(doc.CueLine(0).text, u"A");
}

TEST(LyricsHostile, ReadsNoMoreThanTheSizeLimit) {
    TempDir dir;
    std::string file;
    while (file.size() < kMaxLyricsFileBytes) file += std::string(1000, 'x') + "\n";
    // The untagged filler alone reaches the limit, so the only tag lies past it: the load succeeds
    // with no cue. The small file has the same shape and shows that the tag counts when it is
    // within reach.
    WriteBytes(dir.Path16("big.lrc"), file + "[00:01.00]beyond the limit\n");
    WriteBytes(dir.Path16("small.lrc"), std::string(1000, 'x') + "\n[00:01.00]within\n");
    LyricsDocument doc;
    EXPECT_TRUE(doc.LoadForTrack(dir.Path16("big.mp3"), {}));
    EXPECT_EQ(doc.CueCount(), 0);
    EXPECT_TRUE(doc.LoadForTrack(dir.Path16("small.mp3"), {}));
    EXPECT_EQ(doc.CueCount(), 1);
}

TEST(LyricsHostile, APipeNamedLikeTheLyricsDoesNotBlock) {
    TempDir dir;
    // A plain blocking open of a FIFO for reading waits until a writer comes, and none does here,
    // so a reader that opened it that way would hang the test.
    ASSERT_EQ(mkfifo((dir.path() + "/song.lrc").c_str(), 0600), 0);
    LyricsDocument doc;
    EXPECT_FALSE(doc.LoadForTrack(dir.Path16("song.mp3"), {}));
    EXPECT_FALSE(doc.LoadForTrack(u"", {}));
}

}  // namespace
}  // namespace tl
