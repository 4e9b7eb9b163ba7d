// The headless player shows the lyrics a track carries in its tags when no lyrics file lies beside
// it: the real binary over tagged tracks, rendered by the WAV file device in fast mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/embedded/EmbeddedTestFiles.h"
#include "tests/shell/RunPlayer.h"
#include "tests/support/TempDir.h"

namespace tl::test {
namespace {

using Lines = std::vector<std::string>;

// Flattens a whole run into one text, streamed into the assertions below so that a failure shows
// the exit status, the printed lines and stderr together.
std::string Dump(const RunResult& r) {
    std::string s = "status " + std::to_string(r.status) + (r.timedOut ? " (timed out)" : "") + "\n";
    for (const auto& l : r.lines) s += "  " + l + "\n";
    return s + "stderr: " + r.errors;
}

// The lyric lines printed while each entry was the current one, by entry number.
std::map<int, Lines> LyricsByTrack(const RunResult& r) {
    std::map<int, Lines> out;
    // Stays 0 until the first "Track " line, so a lyric line printed before any entry is filed
    // under 0 and not under the first track.
    int track = 0;
    for (const auto& l : r.lines) {
        // stoi stops at the first character that is no digit, so the rest of the line may hold
        // anything; a line with no number after "Track " would throw.
        if (l.rfind("Track ", 0) == 0) track = std::stoi(l.substr(6));
        // An entry gets a key only once it has a lyric line. For a track without lyrics, at()
        // therefore throws and count() gives 0.
        if (l.rfind("[", 0) == 0) out[track].push_back(l);
    }
    return out;
}

class EmbeddedHeadless : public ::testing::Test {
protected:
    // Runs the player once over the tracks in the given order, which is what numbers the entries
    // from 1 in LyricsByTrack.
    RunResult Play(const std::vector<std::string>& tracks) {
        RunOptions o;
        o.args = {"--no-window", "--audio=wav:" + dir.Path("out.wav") + ",fast"};
        o.args.insert(o.args.end(), tracks.begin(), tracks.end());
        // The same folder that WriteRegistry fills, so settings for a run have to be written
        // before Play is called.
        o.home = dir.Dir("home");
        o.timeoutMs = 60000;
        return RunPlayer(o);
    }

    TempDir dir{"embedded-headless"};
};

TEST_F(EmbeddedHeadless, LyricsInTheTagsOfEachKindOfTrackAreShown) {
    const std::string uslt = CopyFixture("tone.mp3", dir.Path("music/uslt.mp3"));
    AddUslt(uslt, "Uslt one\nUslt two");
    const std::string sylt = CopyFixture("tone.mp3", dir.Path("music/sylt.mp3"));
    // Times are in milliseconds here, so 2750 is expected back as [00:02.75].
    AddSylt(sylt, {{500, "Sylt one"}, {1500, "Sylt two"}, {2750, "Sylt three"}});
    const std::string ogg = CopyFixture("tone.ogg", dir.Path("music/comment.ogg"));
    AddComment(ogg, "LYRICS", "Ogg one\nOgg two");
    std::vector<std::string> tracks = {uslt, sylt, ogg};
#ifdef EMBEDDED_AV_PLUGIN
    // ffmpeg wrote this LYRICS comment, LRC-shaped, with an information tag and a comparison text.
    tracks.push_back(CopyFixture("lrc-comment.flac", dir.Path("music/comment.flac")));
#endif

    const RunResult r = Play(tracks);
    ASSERT_EQ(r.status, 0) << Dump(r);
    EXPECT_EQ(CountPrefix(r.lines, "State: Stopped (error)"), 0u) << Dump(r);
    const std::map<int, Lines> shown = LyricsByTrack(r);
    // Plain text has no times of its own: its lines are spread three seconds apart, the first at 0
    // and the second at 3.00.
    EXPECT_EQ(shown.at(1), (Lines{"[00:00.00]Uslt one", "[00:03.00]Uslt two"})) << Dump(r);
    EXPECT_EQ(shown.at(2), (Lines{"[00:00.50]Sylt one", "[00:01.50]Sylt two", "[00:02.75]Sylt three"})) << Dump(r);
    EXPECT_EQ(shown.at(3), (Lines{"[00:00.00]Ogg one", "[00:03.00]Ogg two"})) << Dump(r);
#ifdef EMBEDDED_AV_PLUGIN
    // The backtick sets the comparison text off from the line it belongs to, here "Zwei" after
    // "Timed two".
    EXPECT_EQ(shown.at(4), (Lines{"[00:00.50]Timed one", "[00:01.50]Timed two`Zwei", "[00:02.50]Timed three"}))
        << Dump(r);
#endif
}

TEST_F(EmbeddedHeadless, ALyricsFileBesideTheTrackWins) {
    const std::string lrcBeside = CopyFixture("tone.mp3", dir.Path("music/with-lrc.mp3"));
    // The tag says 0.50 and the file 1.00, with different words, so the expected line shows which
    // source was used.
    AddSylt(lrcBeside, {{500, "Embedded timed"}});
    WriteText(dir.Path("music/with-lrc.lrc"), "[00:01.00]From the file\n");
    const std::string txtBeside = CopyFixture("tone.ogg", dir.Path("music/with-txt.ogg"));
    // The tag is timed and the text file is not, yet the file wins: where the lyrics lie counts
    // before whether they are timed.
    AddComment(txtBeside, "LYRICS", "[00:00.20]Embedded LRC");
    WriteText(dir.Path("music/with-txt.txt"), "Plain file line");

    const RunResult r = Play({lrcBeside, txtBeside});
    ASSERT_EQ(r.status, 0) << Dump(r);
    const std::map<int, Lines> shown = LyricsByTrack(r);
    EXPECT_EQ(shown.at(1), (Lines{"[00:01.00]From the file"})) << Dump(r);
    EXPECT_EQ(shown.at(2), (Lines{"[00:00.00]Plain file line"})) << Dump(r);
}

TEST_F(EmbeddedHeadless, ALyricsFileInTheLyricsFolderWins) {
    const std::string track = CopyFixture("tone.mp3", dir.Path("music/in-folder.mp3"));
    AddUslt(track, "Embedded words");
    WriteText(dir.Path("lyrics/in-folder.lrc"), "[00:02.00]From the lyrics folder\n");
    // With a lyrics folder set, a file beside the track is not looked for: the tags are.
    const std::string beside = CopyFixture("tone.mp3", dir.Path("music/beside.mp3"));
    AddUslt(beside, "Embedded beside");
    WriteText(dir.Path("music/beside.lrc"), "[00:01.00]Not in the lyrics folder\n");
    // Must come before Play, since the player is started on this home folder. UseFolder set to 1
    // goes together with the path of the folder to search.
    WriteRegistry(dir.Dir("home"), {"\"UseFolder\"=dword:00000001", "\"LyricsFolder\"=\"" + dir.Path("lyrics/") + "\""});

    const RunResult r = Play({track, beside});
    ASSERT_EQ(r.status, 0) << Dump(r);
    const std::map<int, Lines> shown = LyricsByTrack(r);
    EXPECT_EQ(shown.at(1), (Lines{"[00:02.00]From the lyrics folder"})) << Dump(r);
    // The time 0.00 shows that the words came from the tag; the file beside the track would have
    // given 1.00.
    EXPECT_EQ(shown.at(2), (Lines{"[00:00.00]Embedded beside"})) << Dump(r);
}

TEST_F(EmbeddedHeadless, ABrokenTagIsIgnoredAndTheTrackPlays) {
    const std::string broken = CopyFixture("tone.mp3", dir.Path("music/broken.mp3"));
    AddUslt(broken, "Never shown");
    // The tag is first written properly and then damaged in its raw bytes, so the size field is
    // the one thing wrong with it.
    std::vector<uint8_t> bytes = ReadAll(broken);
    const std::string id = "USLT";
    const auto at = std::search(bytes.begin(), bytes.end(), id.begin(), id.end());
    // Without the marker, the search returns end() and the writes below would land outside the
    // vector.
    ASSERT_NE(at, bytes.end());
    // In ID3v2 the size follows the four-byte frame id, highest byte first, so offsets 4 and 5 are
    // its upper bytes. At seven bits a byte, two 0x7F make at least 268,419,072 bytes.
    at[4] = 0x7F;  // the frame claims far more bytes than its tag holds
    at[5] = 0x7F;
    WriteAll(broken, bytes);
    const std::string fine = CopyFixture("tone.mp3", dir.Path("music/fine.mp3"));
    AddUslt(fine, "After the broken one");

    const RunResult r = Play({broken, fine});
    ASSERT_EQ(r.status, 0) << Dump(r);
    EXPECT_EQ(CountPrefix(r.lines, "State: Stopped (error)"), 0u) << Dump(r);
    // One line per track: the broken tag must cost the first track its lyrics, not its playback.
    EXPECT_EQ(CountPrefix(r.lines, "State: Playing"), 2u) << Dump(r);
    const std::map<int, Lines> shown = LyricsByTrack(r);
    // Uses count() because at(1) would throw for an entry that printed no lyrics.
    EXPECT_EQ(shown.count(1), 0u) << Dump(r);
    EXPECT_EQ(shown.at(2), (Lines{"[00:00.00]After the broken one"})) << Dump(r);
}

}  // namespace
}  // namespace tl::test
