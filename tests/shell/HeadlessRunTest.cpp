// The headless player end to end: the real binary over short WAV tracks with lyrics, rendered by
// the WAV file device in fast mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "RunPlayer.h"
#include "tests/support/TempDir.h"

namespace tl::test {

namespace {

// Track numbers in the order their "Track N:" lines came.
std::vector<int> TrackOrder(const std::vector<std::string>& lines) {
    // stoi stops at the colon, so "Track 12: Name" gives 12. The player prints this line when it
    // opens an entry, so the result can hold entries that did not play.
    std::vector<int> out;
    for (const auto& l : lines)
        if (l.rfind("Track ", 0) == 0) out.push_back(std::stoi(l.substr(6)));
    return out;
}

// Track numbers that started playing (a Track line followed by "State: Preparing").
std::vector<int> PlayedOrder(const std::vector<std::string>& lines) {
    std::vector<int> out;
    // The state line carries no number, so the last Track line is remembered for it. A track that
    // starts again without a new Track line is counted again under the same number.
    int last = 0;
    for (const auto& l : lines) {
        if (l.rfind("Track ", 0) == 0) last = std::stoi(l.substr(6));
        if (l == "State: Preparing") out.push_back(last);
    }
    return out;
}

std::vector<std::string> LyricLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind("[", 0) == 0) out.push_back(l);
    return out;
}

std::string Dump(const RunResult& r) {
    std::string s = "status " + std::to_string(r.status) + (r.timedOut ? " (timed out)" : "") + "\n";
    for (const auto& l : r.lines) s += "  " + l + "\n";
    return s + "stderr: " + r.errors;
}

constexpr int kTrackMs = 600;
// 44100 * 600 / 1000 = 26460 frames of 4 bytes give 105840 bytes. The multiplication has to come
// first: 600 / 1000 in whole numbers would be 0.
constexpr uint64_t kTrackBytes = 44100ULL * kTrackMs / 1000 * 4;

}  // namespace

// Gives each test a scratch folder of its own with a home, a music folder and the path of the
// rendered sound. tmp_ is declared before root because root is initialised from it, and the folder
// has to outlive the run.
class HeadlessRun : public ::testing::Test {
protected:
    const test::TempDir tmp_{"headless"};
    const std::string root = tmp_.path();
    std::string home, music, out;

    // The tracks are created in the order 02, 01, 03, so playing them in order of creation would
    // not give 1, 2, 3. The lyric line at 9 seconds lies far beyond a 600 ms track and must not be
    // printed. Tests add to these files or overwrite them before they start the player.
    void SetUp() override {
        home = root + "/home";
        music = root + "/music";
        out = root + "/out.wav";
        std::filesystem::create_directories(home);
        // Three tracks; the first and third have lyrics, one line with a comparison text.
        WriteWav(music + "/02 Second.wav", kTrackMs);
        WriteWav(music + "/01 First.wav", kTrackMs);
        WriteWav(music + "/03 Third.wav", kTrackMs);
        WriteText(music + "/01 First.lrc", "[ti:First]\n[00:00.10]one a\n[00:00.35]one b`uno b\n");
        WriteText(music + "/03 Third.lrc", "[00:00.20]three a\n[00:00.55]three b\n[00:09.00]after the end\n");
        WriteText(music + "/notes.txt", "not a track");
    }

    RunOptions Options(std::vector<std::string> args) {
        RunOptions o;
        // Sound goes to a file in fast mode, so no sound card is needed. The test's own arguments
        // follow these two.
        o.args = {"--no-window", "--audio=wav:" + out + ",fast"};
        o.args.insert(o.args.end(), args.begin(), args.end());
        o.home = home;
        return o;
    }
    // Works for 1 to 3 only; any other number gets the name " Third" and so a file that SetUp did
    // not create.
    std::string Track(int n) { return music + "/0" + std::to_string(n) + (n == 1 ? " First" : n == 2 ? " Second" : " Third") + ".wav"; }
};

TEST_F(HeadlessRun, FolderPlaysInOrderWithLyricsAndEnds) {
    RunResult r = RunPlayer(Options({music}));
    ASSERT_EQ(r.status, 0) << Dump(r);
    // The fourth line is the return to entry 1 after the last track. That entry is opened but not
    // played, which is why it is missing from the played order.
    EXPECT_EQ(TrackOrder(r.lines), (std::vector<int>{1, 2, 3, 1})) << Dump(r);
    EXPECT_EQ(PlayedOrder(r.lines), (std::vector<int>{1, 2, 3})) << Dump(r);
    EXPECT_EQ(r.lines.front(), "Track 1: 01 First");
    EXPECT_EQ(r.lines[1], "Format: 0 0 2 44100 1411 600");
    EXPECT_EQ(LyricLines(r.lines), (std::vector<std::string>{"[00:00.10]one a", "[00:00.35]one b`uno b",
                                                             "[00:00.20]three a", "[00:00.55]three b"}))
        << Dump(r);
    // Each lyric line comes while its own track plays: after its "State: Playing", before the
    // "State: Stopped" that ends it.
    int track = 0;
    bool playing = false;
    for (const auto& l : r.lines) {
        if (l.rfind("Track ", 0) == 0) track = std::stoi(l.substr(6));
        // The state has to be updated before the lyric check below, since both read the same
        // stream of lines in the order of printing.
        if (l == "State: Playing") playing = true;
        if (l.rfind("State: Stopped", 0) == 0) playing = false;
        if (l.rfind("[", 0) != 0) continue;
        EXPECT_TRUE(playing) << l << "\n" << Dump(r);
        // The time stamps tell the tracks apart: .10 and .35 occur only in the first track's
        // lyrics, .20 and .55 only in the third's.
        if (l.rfind("[00:00.1", 0) == 0 || l.rfind("[00:00.3", 0) == 0) EXPECT_EQ(track, 1) << l;
        if (l.rfind("[00:00.2", 0) == 0 || l.rfind("[00:00.5", 0) == 0) EXPECT_EQ(track, 3) << l;
    }
    EXPECT_EQ(CountPrefix(r.lines, "State: Stopped"), 3u);
    EXPECT_EQ(r.lines.back(), "Format: 0 0 2 44100 1411 600") << "the list ends on entry 1, opened";
    // Every sample of the three tracks went to the device.
    EXPECT_EQ(std::filesystem::file_size(out), 44 + 3 * kTrackBytes);
    // A one-off run leaves no default playlist, and no settings file when nothing changed.
    EXPECT_FALSE(std::filesystem::exists(home + "/Cadenzo.m3u"));
    EXPECT_FALSE(std::filesystem::exists(home + "/registry.reg"));
}

TEST_F(HeadlessRun, RelativePathsAndPlaylistFiles) {
    // The entry is relative to the folder of the playlist, so "../music" starts from "lists". The
    // arguments in the next line are relative to the working directory instead.
    WriteText(root + "/lists/mix.m3u", "#EXTM3U\n#EXTINF:1,Titled Third\n../music/03 Third.wav\n");
    RunOptions o = Options({"music/02 Second.wav", "lists/mix.m3u"});
    o.workDir = root;
    RunResult r = RunPlayer(o);
    ASSERT_EQ(r.status, 0) << Dump(r);
    ASSERT_GE(r.lines.size(), 1u);
    EXPECT_EQ(r.lines.front(), "Track 1: 02 Second");
    // The number 2 shows that the playlist was replaced by its entry and takes no place of its
    // own. The title comes from the #EXTINF line, not from the file name.
    EXPECT_EQ(CountPrefix(r.lines, "Track 2: Titled Third"), 1u) << Dump(r);
    EXPECT_EQ(PlayedOrder(r.lines), (std::vector<int>{1, 2}));
}

TEST_F(HeadlessRun, RepeatAllPlaysUntilSignalled) {
    WriteRegistry(home, {"\"Repeat\"=dword:00000001"});
    const std::string registry = ReadText(home + "/registry.reg");
    RunOptions o = Options({Track(1), Track(2)});
    // The callback gets the lines printed so far and returns the signal to send, or 0 to go on
    // waiting. Repeat 1 does not end by itself, so without a signal the run would last until its
    // timeout.
    o.signalWhen = [](const std::vector<std::string>& lines) {
        return CountPrefix(lines, "Track ") >= 5 ? SIGTERM : 0;
    };
    RunResult r = RunPlayer(o);
    ASSERT_FALSE(r.timedOut) << Dump(r);
    EXPECT_EQ(r.status, 0) << Dump(r);
    std::vector<int> order = TrackOrder(r.lines);
    ASSERT_GE(order.size(), 5u);
    // Two tracks in turn give 1, 2, 1, 2, 1. Only the first five are compared, because more may be
    // printed before the signal takes effect.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(order[i], i % 2 == 0 ? 1 : 2) << Dump(r);
    EXPECT_EQ(ReadText(home + "/registry.reg"), registry) << "nothing changed, nothing written";
    EXPECT_FALSE(std::filesystem::exists(home + "/Cadenzo.m3u"));
}

TEST_F(HeadlessRun, RepeatOnePlaysTheSameTrackWithItsLyricsEachTime) {
    WriteRegistry(home, {"\"Repeat\"=dword:00000002"});
    RunOptions o = Options({Track(1), Track(2)});
    o.signalWhen = [](const std::vector<std::string>& lines) {
        // Counts stops, not Track lines: repeating one entry prints its Track line just once, so a
        // condition on those lines would not come true.
        return CountPrefix(lines, "State: Stopped") >= 3 ? SIGINT : 0;
    };
    RunResult r = RunPlayer(o);
    ASSERT_FALSE(r.timedOut) << Dump(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(TrackOrder(r.lines), (std::vector<int>{1})) << Dump(r);
    EXPECT_GE(CountPrefix(r.lines, "[00:00.35]one b`uno b"), 3u) << Dump(r);
}

TEST_F(HeadlessRun, ShuffleVisitsEveryTrackOnceThenStops) {
    WriteRegistry(home, {"\"Shuffle\"=dword:00000001"});
    RunResult r = RunPlayer(Options({music}));
    ASSERT_EQ(r.status, 0) << Dump(r);
    std::vector<int> played = PlayedOrder(r.lines);
    ASSERT_EQ(played.size(), 3u) << Dump(r);
    EXPECT_EQ(played.front(), 1) << "the hand-off plays the first entry";
    // Three tracks played and a set of all three numbers together mean that each was played
    // exactly once; either check alone would let a repeat or a gap through.
    EXPECT_EQ(std::set<int>(played.begin(), played.end()), (std::set<int>{1, 2, 3})) << Dump(r);
    // The round over, a random entry is opened without playing (when the draw is the entry just
    // played, it is still open and prints nothing new).
    const size_t opened = TrackOrder(r.lines).size();
    EXPECT_TRUE(opened == 3 || opened == 4) << Dump(r);
    if (opened == 4) EXPECT_EQ(r.lines.back().rfind("Format: ", 0), 0u) << Dump(r);
    else EXPECT_EQ(r.lines.back(), "State: Stopped") << Dump(r);
    EXPECT_EQ(CountPrefix(r.lines, "State: Stopped"), 3u);
}

TEST_F(HeadlessRun, ABrokenEntryIsSkippedWithOneNotice) {
    WriteText(music + "/02 Second.wav", "RIFF but not really a wave file");
    WriteText(root + "/broken.mp3", std::string(4000, 'x'));
    // The broken file sits second in both cases, once found in the folder and once named on the
    // command line, so the same expectations fit both. broken.mp3 lies outside the music folder,
    // or the first case would pick it up too.
    struct Case {
        std::vector<std::string> args;
        std::string broken;
    };
    const Case cases[] = {
        {{music}, music + "/02 Second.wav"},
        {{Track(1), root + "/broken.mp3", Track(3)}, root + "/broken.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.broken);
        RunResult r = RunPlayer(Options(c.args));
        EXPECT_EQ(r.status, 0) << Dump(r);
        // The broken entry 2 is still announced with a Track line, and only the played order
        // leaves it out.
        EXPECT_EQ(TrackOrder(r.lines), (std::vector<int>{1, 2, 3, 1})) << Dump(r);
        EXPECT_EQ(PlayedOrder(r.lines), (std::vector<int>{1, 3})) << Dump(r);
        EXPECT_EQ(CountPrefix(r.lines, "State: Stopped (error)"), 0u);
        // The lyrics of the track after the broken one are there: it really played.
        EXPECT_EQ(LyricLines(r.lines).size(), 4u) << Dump(r);
        // Two tracks of sound, 44 + 2 * 105840 = 211724 bytes. Both cases write to the same path,
        // so the second run has to start the file afresh.
        EXPECT_EQ(std::filesystem::file_size(out), 44 + 2 * kTrackBytes);
        // The whole error output is compared, so a second notice or any other message fails the
        // test.
        EXPECT_EQ(r.errors, "cadenzo: cannot play " + c.broken + ", skipped\n");
    }
}

TEST_F(HeadlessRun, AListWhereNothingPlaysStopsAfterOneRoundUnderEveryRepeat) {
    WriteText(music + "/a.mp3", std::string(4000, 'x'));
    WriteText(music + "/b.wav", "RIFF but not really a wave file");
    // The first character is the Repeat digit and the third the Shuffle digit: "1 0" writes Repeat
    // 00000001 and Shuffle 00000000.
    for (const char* repeatShuffle : {"0 0", "1 0", "2 0", "1 1"}) {
        SCOPED_TRACE(repeatShuffle);
        WriteRegistry(home, {std::string("\"Repeat\"=dword:0000000") + repeatShuffle[0],
                             std::string("\"Shuffle\"=dword:0000000") + repeatShuffle[2]});
        RunOptions o = Options({music + "/a.mp3", music + "/b.wav"});
        // A player that kept circling through the broken entries would run into this limit and be
        // reported as timed out.
        o.timeoutMs = 20000;
        RunResult r = RunPlayer(o);
        ASSERT_FALSE(r.timedOut) << Dump(r);
        EXPECT_EQ(r.status, 1) << Dump(r);
        EXPECT_EQ(CountPrefix(r.lines, "Format:"), 0u);
        // The bound allows three Track lines for each of the two entries, since the order and the
        // retries differ between the modes.
        EXPECT_LE(TrackOrder(r.lines).size(), 6u) << Dump(r);
        EXPECT_NE(r.errors.find("cannot play " + music + "/a.mp3"), std::string::npos) << Dump(r);
        EXPECT_NE(r.errors.find("cannot play " + music + "/b.wav"), std::string::npos) << Dump(r);
    }
}

TEST_F(HeadlessRun, ALatin1FileNamePlaysFromFolderCommandLineAndDefaultPlaylist) {
    const std::string folder = root + "/old disk";
    const std::string name = folder + "/caf\xE9.wav";   // Latin-1 bytes, not UTF-8
    WriteWav(name, kTrackMs);
    const std::string shown = "Track 1: caf\xEF\xBF\xBD";   // U+FFFD in UTF-8
    // The folder holds this one file, so naming the folder or the file must give the same output.
    // The title shows the replacement character, while the file is still opened by its real bytes.
    for (const std::string& arg : {folder, name}) {
        RunResult r = RunPlayer(Options({arg}));
        ASSERT_EQ(r.status, 0) << Dump(r);
        ASSERT_GE(r.lines.size(), 2u) << Dump(r);
        EXPECT_EQ(r.lines[0], shown);
        EXPECT_EQ(r.lines[1], "Format: 0 0 2 44100 1411 600");
        EXPECT_EQ(PlayedOrder(r.lines), (std::vector<int>{1}));
    }
    // The default playlist names it by its bytes and keeps them when written back.
    WriteText(home + "/Cadenzo.m3u", "#EXTM3U\n" + name + "\n");
    WriteRegistry(home, {"\"PlayOnStart\"=dword:00000001"});
    RunResult r = RunPlayer(Options({}));
    ASSERT_EQ(r.status, 0) << Dump(r);
    EXPECT_EQ(PlayedOrder(r.lines), (std::vector<int>{1})) << Dump(r);
    // The title is written back in its replaced form, but the path keeps the raw 0xE9 byte. With
    // the replacement character in the path, the next run could not find the file.
    EXPECT_EQ(ReadText(home + "/Cadenzo.m3u"), "#EXTM3U\n#EXTINF:0,caf\xEF\xBF\xBD\n" + name + "\n");
}

TEST_F(HeadlessRun, AnAbsentEntryOfTheDefaultPlaylistIsSkippedAndKept) {
    const std::string gone = root + "/unmounted/gone.wav";
    WriteText(home + "/Cadenzo.m3u", "#EXTM3U\n#EXTINF:-1,gone\n" + gone + "\n#EXTINF:-1,01 First\n" + Track(1) + "\n");
    WriteRegistry(home, {"\"PlayOnStart\"=dword:00000001"});
    RunResult r = RunPlayer(Options({}));
    ASSERT_EQ(r.status, 0) << Dump(r);
    // The absent entry keeps its place in the numbering, so the track that plays is 2, not 1.
    // Status 0 shows that one playable entry is enough.
    EXPECT_EQ(PlayedOrder(r.lines), (std::vector<int>{2})) << Dump(r);
    EXPECT_NE(r.errors.find("cannot play " + gone), std::string::npos) << Dump(r);
    // Only the entry that was opened gets a new length: 600 ms is written as 0 whole seconds,
    // while the absent one stays at -1.
    EXPECT_EQ(ReadText(home + "/Cadenzo.m3u"),
              "#EXTM3U\n#EXTINF:-1,gone\n" + gone + "\n#EXTINF:0,01 First\n" + Track(1) + "\n");
}

TEST_F(HeadlessRun, LyricsAreReadInTheCodePageOfTheSettings) {
    // "你好" and "世界" in GBK; the run's own locale is UTF-8 (or plain C), so only the code page
    // from the settings reads them right.
    WriteText(music + "/01 First.lrc", "[00:00.10]\xC4\xE3\xBA\xC3\n[00:00.30]\xCA\xC0\xBD\xE7\n");
    // 3a8 is 936 in decimal, the code page number of GBK. The output is UTF-8 whatever the code
    // page of the lyrics file.
    WriteRegistry(home, {"\"LyricsEncode\"=dword:000003a8"});
    RunResult r = RunPlayer(Options({Track(1)}));
    ASSERT_EQ(r.status, 0) << Dump(r);
    EXPECT_EQ(LyricLines(r.lines), (std::vector<std::string>{"[00:00.10]\u4F60\u597D", "[00:00.30]\u4E16\u754C"}))
        << Dump(r);
}

TEST_F(HeadlessRun, NothingPlayableEndsWithStatusOne) {
    // missing.wav does not exist and is not added to the list, which is why no Track 2 line is
    // expected.
    RunResult r = RunPlayer(Options({music + "/notes.txt", root + "/missing.wav"}));
    EXPECT_EQ(r.status, 1) << Dump(r);
    // The text file is added (it exists) and fails to open; playing it retries the open once.
    EXPECT_EQ(TrackOrder(r.lines), (std::vector<int>{1, 1}));
    EXPECT_EQ(CountPrefix(r.lines, "Format:"), 0u);
    RunResult none = RunPlayer(Options({root + "/missing.wav"}));
    EXPECT_EQ(none.status, 1) << Dump(none);
    // With an empty list nothing is opened, so not even a Track line is printed and the message on
    // stderr is the only sign.
    EXPECT_TRUE(none.lines.empty());
    EXPECT_NE(none.errors.find("nothing could be played"), std::string::npos) << Dump(none);
}

TEST_F(HeadlessRun, UnknownOptionIsRefused) {
    RunOptions o;
    o.args = {"--no-window", "--volume=3"};
    o.home = home;
    RunResult r = RunPlayer(o);
    // Status 2 keeps a refused command line apart from status 1, where the arguments were accepted
    // but nothing played.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find("--volume=3"), std::string::npos);
}

TEST_F(HeadlessRun, OneOffRunKeepsTheDefaultPlaylist) {
    const std::string mine = "#EXTM3U\n" + Track(3) + "\n";
    WriteText(home + "/Cadenzo.m3u", mine);
    // Resume is switched on with a stored position, 0x64 = 100 ms into the first entry. A run with
    // files on the command line must leave both that position and the playlist unchanged, byte for
    // byte.
    WriteRegistry(home, {"\"Resume\"=dword:00000001", "\"ResumeTrack\"=dword:00000000", "\"ResumeTime\"=dword:00000064"});
    const std::string registry = ReadText(home + "/registry.reg");
    RunResult r = RunPlayer(Options({Track(1)}));
    ASSERT_EQ(r.status, 0) << Dump(r);
    EXPECT_EQ(ReadText(home + "/Cadenzo.m3u"), mine);
    EXPECT_EQ(ReadText(home + "/registry.reg"), registry);
}

TEST_F(HeadlessRun, DefaultPlaylistResumesAndIsWrittenBack) {
    WriteText(home + "/Cadenzo.m3u", "#EXTM3U\n" + Track(1) + "\n" + Track(2) + "\n" + Track(3) + "\n");
    // ResumeTrack counts from zero, so 2 is the third entry, and ResumeTime 0x190 is 400 ms.
    WriteRegistry(home, {"\"Resume\"=dword:00000001", "\"ResumeTrack\"=dword:00000002",
                         "\"ResumeTime\"=dword:00000190", "\"PlayOnStart\"=dword:00000001"});
    RunResult r = RunPlayer(Options({}));
    ASSERT_EQ(r.status, 0) << Dump(r);
    // Entry 3 is opened and played from 400 ms, then the list ends on entry 1.
    EXPECT_EQ(TrackOrder(r.lines), (std::vector<int>{3, 1})) << Dump(r);
    EXPECT_EQ(PlayedOrder(r.lines), (std::vector<int>{3}));
    // The line at 200 ms is printed although playing starts at 400 ms: it is the one in force at
    // that moment.
    EXPECT_EQ(LyricLines(r.lines), (std::vector<std::string>{"[00:00.20]three a", "[00:00.55]three b"})) << Dump(r);
    // From 400 ms a third of the track is left, about 35280 bytes. The limit of three quarters,
    // 79380, leaves room for an inexact start but not for a full track.
    EXPECT_LT(std::filesystem::file_size(out), 44 + kTrackBytes * 3 / 4) << "the start was skipped";
    const std::string m3u = ReadText(home + "/Cadenzo.m3u");
    // Entries 1 and 3 were opened and get a length of 0 seconds; entry 2 was passed over and is
    // written with -1 for unknown.
    EXPECT_EQ(m3u, "#EXTM3U\n#EXTINF:0,01 First\n" + Track(1) + "\n#EXTINF:-1,02 Second\n" + Track(2) +
                       "\n#EXTINF:0,03 Third\n" + Track(3) + "\n");
    const std::string registry = ReadText(home + "/registry.reg");
    // The list ended on entry 1 without playing it, so the stored position goes back to entry 0
    // and time 0.
    EXPECT_NE(registry.find("\"ResumeTrack\"=dword:00000000"), std::string::npos) << registry;
    EXPECT_NE(registry.find("\"ResumeTime\"=dword:00000000"), std::string::npos) << registry;
}

TEST_F(HeadlessRun, DefaultPlaylistWithoutPlayOnStartOpensAndEnds) {
    WriteText(home + "/Cadenzo.m3u", "#EXTM3U\n" + Track(2) + "\n" + root + "/gone.wav\n");
    RunResult r = RunPlayer(Options({}));
    EXPECT_EQ(r.status, 1) << Dump(r);
    // The first entry is opened and announced, but no State line may follow. Since nothing played,
    // the run ends with status 1 although the file is fine.
    EXPECT_EQ(r.lines, (std::vector<std::string>{"Track 1: 02 Second", "Format: 0 0 2 44100 1411 600"}));
    // Written back with the missing entry still in it: it is the user's, its disk may come back.
    EXPECT_EQ(ReadText(home + "/Cadenzo.m3u"),
              "#EXTM3U\n#EXTINF:0,02 Second\n" + Track(2) + "\n#EXTINF:-1,gone\n" + root + "/gone.wav\n");
}

TEST_F(HeadlessRun, SignalRunsTheExitSteps) {
    WriteText(home + "/Cadenzo.m3u", "#EXTM3U\n" + Track(1) + "\n" + Track(2) + "\n");
    WriteRegistry(home, {"\"Repeat\"=dword:00000001", "\"Resume\"=dword:00000001", "\"PlayOnStart\"=dword:00000001"});
    RunOptions o = Options({});
    o.signalWhen = [](const std::vector<std::string>& lines) {
        // The fourth Track line falls in the second round, so the signal arrives while the list is
        // still repeating and the exit steps cannot come from the list running out.
        return CountPrefix(lines, "Track ") >= 4 ? SIGINT : 0;
    };
    RunResult r = RunPlayer(o);
    ASSERT_FALSE(r.timedOut) << Dump(r);
    EXPECT_EQ(r.status, 0) << Dump(r);
    const std::string registry = ReadText(home + "/registry.reg");
    // The last digit is left open, because either of the two entries may be current when the
    // signal arrives.
    EXPECT_NE(registry.find("\"ResumeTrack\"=dword:0000000"), std::string::npos) << registry;
    // ffffffff is -1, the default for no stored track. Finding it would mean that the position was
    // not saved on the way out.
    EXPECT_EQ(registry.find("\"ResumeTrack\"=dword:ffffffff"), std::string::npos) << registry;
    EXPECT_NE(ReadText(home + "/Cadenzo.m3u").find("02 Second.wav"), std::string::npos);
}

}  // namespace tl::test
