// What the tags hold, turned into lines and cues: LRC-shaped text through the LRC reader, plain
// text three seconds a line, timed pieces as lines or as words gathered into lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lyrics/LyricsDocument.h"
#include "lyrics/WordTags.h"
#include "lyrics/embedded/EmbeddedLyricsText.h"
#include "platform/Text.h"

namespace tl {
namespace {

// "time text" per cue, with "`comparison" when the line has one, in cue order.
std::vector<std::string> Cues(const LyricsContent& c) {
    std::vector<std::string> out;
    for (const LyricCue& cue : c.cues) {
        const LyricLine& l = c.lines.at(static_cast<size_t>(cue.line));
        char t[32];
        std::snprintf(t, sizeof t, "%.2f ", cue.start);
        out.push_back(t + Utf16ToUtf8(l.text) + (l.comparison ? "`" + Utf16ToUtf8(*l.comparison) : ""));
    }
    return out;
}

using Lines = std::vector<std::string>;

struct LrcShapeCase {
    const char16_t* text;
    bool lrc;
};

void PrintTo(const LrcShapeCase& c, std::ostream* os) { *os << '"' << Utf16ToUtf8(c.text) << '"'; }

class LrcShape : public ::testing::TestWithParam<LrcShapeCase> {};

TEST_P(LrcShape, TimeTagAtTheStartOfSomeLineMakesLrc) {
    EXPECT_EQ(LooksLikeLrc(GetParam().text), GetParam().lrc) << Utf16ToUtf8(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LrcShape,
    ::testing::Values(LrcShapeCase{u"[00:12.00]La la", true}, LrcShapeCase{u"  \t[1:05]indented", true},
                      LrcShapeCase{u"[ti:Song]\n[ar:Band]\nplain words", false},
                      LrcShapeCase{u"[Chorus]\nla la la", false}, LrcShapeCase{u"[12]no colon", false},
                      LrcShapeCase{u"words first [00:01.00]then a tag", false},
                      LrcShapeCase{u"Intro line\r[00:03.00]after a carriage return", true},
                      LrcShapeCase{u"[00:01.00 never closed", false}, LrcShapeCase{u"[-1:00]negative", false},
                      LrcShapeCase{u"", false}));

TEST(EmbeddedText, PlainTextIsSpreadThreeSecondsALineAsATxtFileIs) {
    const struct {
        const char16_t* text;
        Lines cues;
    } cases[] = {
        {u"One\nTwo\nThree", {"0.00 One\n", "3.00 Two\n", "6.00 Three"}},
        // A final line feed leaves one more, empty, line as in a ".txt" file.
        {u"One\nTwo\n", {"0.00 One\n", "3.00 Two\n", "6.00  "}},
        // Carriage returns alone end lines (as some taggers write them); CR LF stays as read.
        {u"One\rTwo", {"0.00 One\n", "3.00 Two"}},
        {u"One\r\nTwo", {"0.00 One\r\n", "3.00 Two"}},
        // Brackets without a time are words of the lyrics.
        {u"[Chorus]\nLa la", {"0.00 [Chorus]\n", "3.00 La la"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Cues(LyricsTextToContent(c.text)), c.cues) << Utf16ToUtf8(c.text);
}

TEST(EmbeddedText, LrcShapedTextBecomesTimedCues) {
    const LyricsContent c =
        LyricsTextToContent(u"[ar:Band]\r\n[00:02.00]Second\r\n[00:01.00]First`Erste\r\n[00:03.00][00:05.00]Again");
    EXPECT_EQ(Cues(c), (Lines{"1.00 First`Erste", "2.00 Second", "3.00 Again", "5.00 Again"}));
    EXPECT_EQ(c.lines.size(), 3u) << "one line named by two cues";
}

TEST(EmbeddedText, TimedPiecesWithoutBreaksAreOneLineEach) {
    const std::vector<SyncedPiece> pieces = {{0.5, u"Hello"}, {1.75, u"world`Welt"}, {1.0, u"out of order"}, {2.0, u""}};
    EXPECT_EQ(Cues(SyncedPiecesToContent(pieces)),
              (Lines{"0.50 Hello", "1.00 out of order", "1.75 world`Welt", "2.00  "}));
}

TEST(EmbeddedText, SyllablesAreGatheredIntoLinesWithWordTags) {
    // Breaks in front of the pieces that start a line...
    const std::vector<SyncedPiece> leading = {
        {1.0, u"Hel"}, {1.25, u"lo "}, {1.5, u"there"}, {3.0, u"\nSec"}, {3.5, u"ond"}, {5.0, u"\r\nLast"}};
    // ... or behind the pieces that end one: the same lines.
    const std::vector<SyncedPiece> trailing = {
        {1.0, u"Hel"}, {1.25, u"lo "}, {1.5, u"there\n"}, {3.0, u"Sec"}, {3.5, u"ond\r\n"}, {5.0, u"Last"}};
    const Lines expected = {"1.00 <00:01.00>Hel<00:01.25>lo <00:01.50>there", "3.00 <00:03.00>Sec<00:03.50>ond",
                            "5.00 Last"};
    EXPECT_EQ(Cues(SyncedPiecesToContent(leading)), expected);
    EXPECT_EQ(Cues(SyncedPiecesToContent(trailing)), expected);

    // The view reads the words back: the display text and when each word is sung.
    const LyricsContent c = SyncedPiecesToContent(leading);
    const TaggedText tagged = ReadWordTags(c.lines[0].text);
    EXPECT_EQ(tagged.text, u"Hello there");
    ASSERT_EQ(tagged.words.size(), 3u);
    EXPECT_EQ(tagged.words[1].offset, 3u);
    EXPECT_DOUBLE_EQ(tagged.words[1].time, 1.25);
}

TEST(EmbeddedText, PiecesWithoutATimeAndOverlongLinesAreHeldToTheReadersLimits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<SyncedPiece> pieces = {
        {nan, u"no time"}, {inf, u"never"}, {1e31, u"after the end"}, {2.0, std::u16string(5000, u'x')}};
    const LyricsContent c = SyncedPiecesToContent(pieces);
    ASSERT_EQ(c.cues.size(), 1u);
    EXPECT_DOUBLE_EQ(c.cues[0].start, 2.0);
    EXPECT_EQ(c.lines[0].text.size(), 2047u);

    std::vector<SyncedPiece> many(kMaxSyncedPieces + 50, SyncedPiece{1.0, u"la"});
    EXPECT_EQ(SyncedPiecesToContent(many).cues.size(), kMaxSyncedPieces);
}

TEST(EmbeddedText, ChoosesTimedLyricsFirstThenLrcTextThenPlainText) {
    const std::vector<SyncedPiece> timed = {{4.0, u"Synced"}};
    const std::vector<SyncedPiece> untimed = {{std::numeric_limits<double>::quiet_NaN(), u"lost"}};
    const struct {
        const char* what;
        EmbeddedLyrics found;
        Lines cues;  // empty: no lyrics
    } cases[] = {
        {"synced beats text", {{untimed, timed}, {u"[00:01.00]Lrc", u"Plain"}}, {"4.00 Synced"}},
        {"LRC text beats an earlier plain one", {{untimed}, {u"Plain", u"[00:01.00]Lrc"}}, {"1.00 Lrc"}},
        {"plain text when nothing is timed", {{}, {u" \r\n", u"Plain"}}, {"0.00 Plain"}},
        // An offset that pushes every line past the end leaves only tags: they are not shown raw.
        {"LRC without a cue, blanks", {{}, {u"[offset:-1e308]\n[00:01.00]gone", u"\uFEFF \t\n"}}, {}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        const std::optional<LyricsContent> got = ChooseEmbeddedLyrics(c.found);
        if (c.cues.empty()) {
            EXPECT_FALSE(got.has_value()) << c.what;
        } else {
            ASSERT_TRUE(got.has_value()) << c.what;
            EXPECT_EQ(Cues(*got), c.cues) << c.what;
        }
    }
}

TEST(EmbeddedText, ATextLargerThanALyricsFileIsReadOnlyThatFar) {
    std::u16string huge;
    while (huge.size() < kMaxEmbeddedTextUnits + 10000) huge += u"la la la la la la la\n";
    const LyricsContent c = LyricsTextToContent(huge);
    EXPECT_EQ(c.lines.size(), kMaxEmbeddedTextUnits / 21 + 1);
}

TEST(EmbeddedText, DocumentAdoptsTheContentAndDropsCuesWithoutALine) {
    LyricsContent content = SyncedPiecesToContent(std::vector<SyncedPiece>{{1.0, u"One"}, {2.0, u"Two"}});
    content.cues.push_back({7, 3.0});    // names no line
    content.cues.push_back({-1, 4.0});
    content.cues.insert(content.cues.begin(), {1, 0.5});  // out of order
    LyricsDocument doc;
    doc.LoadFromContent(std::move(content));
    EXPECT_TRUE(doc.Loaded());
    ASSERT_EQ(doc.CueCount(), 3);
    EXPECT_EQ(doc.CueLine(0).text, u"Two");
    const LyricWindow* w = doc.FindWindow(1.5);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Current().line->text, u"One");
    EXPECT_EQ(doc.FindWindow(100.0)->Current().line->text, u"Two");
}

}  // namespace
}  // namespace tl
