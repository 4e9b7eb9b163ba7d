// Entries that cannot be played: each is skipped with one report, the next by the order rules
// plays, and a list where everything fails stops after one round instead of looping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "PlaylistFixture.h"
#include "platform/Paths.h"

namespace tl::test {

class SkipTest : public PlaylistFixture {
protected:
    std::vector<std::u16string> paths;
    // Files named by letters; upper-case ones do not open.
    void Make(const std::string& names) {
        for (char c : names) {
            std::string p = dir.File(std::string(1, c) + ".mp3");
            if (std::isupper(static_cast<unsigned char>(c))) player.unopenable.insert(p);
            paths.push_back(U(p));
        }
    }
    std::string Name(int32_t i) { return Utf16ToUtf8(FileNameOf(list.Entry(i)->path)).substr(0, 1); }
    // Lets every playing track end (normally, or with an error) until the player stays stopped;
    // returns the letters of the entries that played, in order.
    std::string PlayThrough(bool errorWhilePlaying = false, int limit = 100) {
        std::string played;
        while (player.state == kPlaying && limit-- > 0) {
            played += Name(list.CurrentIndex());
            player.EndTrack();
            list.OnPlayerState(kStopped, errorWhilePlaying);
        }
        return played;
    }
    std::string Failed() {
        std::string out;
        for (int32_t i : view.failed) out += Name(i);
        return out;
    }
};

TEST_F(SkipTest, BrokenEntriesAreSkippedInOrder) {
    struct Case {
        const char* files;
        int repeat;
        const char* played;   // before the list ends (without repeat) or the first few (with)
        const char* failed;
    };
    const Case cases[] = {
        {"aXb", kRepeatNone, "ab", "X"},
        {"XaYb", kRepeatNone, "ab", "XY"},
        {"abX", kRepeatNone, "ab", "X"},
        {"aXb", kRepeatAll, "abababab", "XXXX"},
        {"aXb", kRepeatOne, "aaaa", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        list.DeleteAllEntries();
        view.failed.clear();
        paths.clear();
        settings.repeat = c.repeat;
        Make(c.files);
        list.HandOff(paths);
        const std::string want = c.played;
        std::string played = PlayThrough(false, static_cast<int>(want.size()));
        EXPECT_EQ(played, want);
        EXPECT_EQ(Failed(), c.failed);
        if (c.repeat == kRepeatNone) {
            EXPECT_EQ(player.state, kStopped);
            EXPECT_EQ(list.CurrentIndex(), 0) << "the list ends on its first entry, opened";
        }
    }
}

TEST_F(SkipTest, AWholeRoundOfFailuresStops) {
    // Every combination of the order rules: nothing may loop, each entry is tried at most twice
    // (a shuffle round may end with a failure and the next begin with another), each is reported.
    for (int repeat : {kRepeatNone, kRepeatAll, kRepeatOne}) {
        for (bool shuffle : {false, true}) {
            SCOPED_TRACE("repeat " + std::to_string(repeat) + (shuffle ? " shuffle" : ""));
            list.DeleteAllEntries();
            view.failed.clear();
            paths.clear();
            player.unopenable.clear();
            player.opens = 0;
            settings.repeat = repeat;
            if (settings.shuffle != (shuffle ? 1 : 0)) list.ToggleShuffle();
            list.SeedRandom(3);
            Make("ABCD");
            list.HandOff(paths);
            EXPECT_EQ(player.state, kStopped);
            EXPECT_LT(player.opens, 4 * 3 + 2) << "no retrying in circles";
            std::map<int32_t, int> reports;
            for (int32_t i : view.failed) ++reports[i];
            EXPECT_EQ(reports.size(), 4u) << "every entry was tried and reported";
            for (auto [i, n] : reports) EXPECT_LE(n, 2) << i;
        }
    }
}

TEST_F(SkipTest, TracksThatFailWhilePlayingStopAfterOneRound) {
    for (int repeat : {kRepeatAll, kRepeatOne}) {
        SCOPED_TRACE(repeat);
        list.DeleteAllEntries();
        view.failed.clear();
        paths.clear();
        settings.repeat = repeat;
        Make("abc");
        list.HandOff(paths);
        EXPECT_EQ(PlayThrough(/*errorWhilePlaying=*/true), "abc");
        EXPECT_EQ(player.state, kStopped);
        EXPECT_EQ(Failed(), "abc");
    }
}

TEST_F(SkipTest, ATrackPlayedToItsEndStartsAFreshRound) {
    // Failures count only since the last track that played to its end: three failures spread
    // over two rounds with good plays between them do not stop the list.
    settings.repeat = kRepeatAll;
    Make("abc");
    list.HandOff(paths);
    const bool errors[] = {true, false, false, false, true, true};
    std::string played;
    for (bool error : errors) {
        ASSERT_EQ(player.state, kPlaying) << played;
        played += Name(list.CurrentIndex());
        player.EndTrack();
        list.OnPlayerState(kStopped, error);
    }
    EXPECT_EQ(played, "abcabc");
    EXPECT_EQ(player.state, kPlaying);
    EXPECT_EQ(Name(list.CurrentIndex()), "a");
}

TEST_F(SkipTest, ShuffleSkipsBrokenEntriesAndStillPlaysEachGoodOneOnce) {
    settings.repeat = kRepeatNone;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        list.DeleteAllEntries();
        view.failed.clear();
        paths.clear();
        player.unopenable.clear();
        if (!settings.shuffle) list.ToggleShuffle();
        list.SeedRandom(seed);
        Make("aXbYc");
        list.HandOff(paths);
        std::string played = PlayThrough();
        std::sort(played.begin(), played.end());
        EXPECT_EQ(played, "abc");
        EXPECT_EQ(player.state, kStopped);
    }
}

TEST_F(SkipTest, PlayOnStartSkipsAnAbsentEntryOfTheDefaultPlaylist) {
    std::string a = dir.File("a.mp3");
    std::string list3 = dir.File("Cadenzo.m3u", "#EXTM3U\n/media/usb/gone.mp3\n" + a + "\n");
    player.unopenable.insert("/media/usb/gone.mp3");
    settings.playOnStart = 1;
    list.StartFromDefaultPlaylist(U(list3));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(player.openPath, a);
    EXPECT_EQ(player.state, kPlaying);
    EXPECT_EQ(view.failed, (std::vector<int32_t>{0}));
}

}  // namespace tl::test
