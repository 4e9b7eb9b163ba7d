// The playlist's own rules: adding, duplicates, deleting, moving, sorting, the entry texts and
// the order of play under repeat and shuffle.
#include <gtest/gtest.h>

#include "PlaylistFixture.h"

namespace tl::test {

class PlaylistTest : public PlaylistFixture {
protected:
    // Creates the file and adds it; returns its path.
    std::string Add(const std::string& name, bool expectAdded = true) {
        std::string p = dir.File(name);
        EXPECT_EQ(list.AddEntry(U(p)), expectAdded) << name;
        return p;
    }
    void ExpectRowsInStep() {
        ASSERT_EQ(view.rows.size(), static_cast<size_t>(list.Count()));
        for (int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(view.rows[i], list.EntryText(i)) << "row " << i;
        EXPECT_EQ(view.current, list.CurrentIndex());
    }
    std::string PathOf(int32_t i) { return Utf16ToUtf8(list.Entry(i)->path); }
    // The engine reports the end of the playing track.
    void TrackEnds(bool error = false) {
        player.EndTrack();
        list.OnPlayerState(kStopped, error);
    }
};

TEST_F(PlaylistTest, DuplicatesFollowAddExisting) {
    std::string a = dir.File("A/x.mp3");
    dir.File("a/X.MP3");
    settings.addExisting = 0;
    EXPECT_TRUE(list.AddEntry(U(a)));
    EXPECT_FALSE(list.AddEntry(U(a)));
    // Same path in other letter case counts as the same entry.
    EXPECT_FALSE(list.AddEntry(U(dir.path() + "/a/X.MP3")));
    EXPECT_TRUE(list.AlreadyInPlaylist(U(dir.path() + "/A/X.mp3")));
    EXPECT_EQ(list.Count(), 1);

    settings.addExisting = 1;
    EXPECT_FALSE(list.AlreadyInPlaylist(U(a)));
    EXPECT_TRUE(list.AddEntry(U(a)));
    EXPECT_EQ(list.Count(), 2);

    // After deleting every copy the path may be added again without AddExisting.
    settings.addExisting = 0;
    list.DeleteEntry(1);
    EXPECT_TRUE(list.AlreadyInPlaylist(U(a)));
    list.DeleteEntry(0);
    EXPECT_FALSE(list.AlreadyInPlaylist(U(a)));
    EXPECT_TRUE(list.AddEntry(U(a)));
    ExpectRowsInStep();
}

TEST_F(PlaylistTest, DuplicateCheckFoldsNonAsciiLetters) {
    std::string a = dir.File("Ärger.mp3");
    EXPECT_TRUE(list.AddEntry(U(a)));
    EXPECT_FALSE(list.AddEntry(U(dir.path() + "/äRGER.MP3")));
}

TEST_F(PlaylistTest, RefusesMissingFilesFoldersAndPipes) {
    EXPECT_FALSE(list.AddEntry(U(dir.path() + "/missing.mp3")));
    EXPECT_FALSE(list.AddEntry(U(dir.Dir("folder.mp3"))));
    std::string fifo = dir.path() + "/pipe.mp3";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(list.AddEntry(U(fifo)));
    EXPECT_FALSE(list.AddEntry(u""));
    // URLs are taken as they are ("http://" or "https://", exactly).
    EXPECT_TRUE(list.AddEntry(u"http://radio.example/stream"));
    EXPECT_TRUE(list.AddEntry(u"https://radio.example/stream"));
    EXPECT_FALSE(Playlist::IsUrl(u"HTTP://radio.example/"));
    EXPECT_FALSE(Playlist::IsUrl(u"Https://radio.example/"));
    EXPECT_TRUE(Playlist::IsUrl(u"https://radio.example/"));
    // A station's playlist address is a stream entry, not a local playlist file.
    EXPECT_FALSE(Playlist::IsPlaylistFile(u"https://radio.example/listen.pls"));
    EXPECT_TRUE(Playlist::IsPlaylistFile(u"/music/listen.pls"));
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(PlaylistTest, FirstAddOpensWithoutPlaying) {
    std::string a = Add("a.mp3");
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(player.opens, 1);
    EXPECT_EQ(player.openPath, a);
    EXPECT_EQ(player.plays, 0);
    EXPECT_EQ(player.state, kStopped);
    EXPECT_EQ(lyrics.loadedFor, a);
    Add("b.mp3");
    EXPECT_EQ(player.opens, 1) << "later adds open nothing";
    EXPECT_EQ(list.CurrentIndex(), 0);
    ExpectRowsInStep();
}

TEST_F(PlaylistTest, TitleGivenSkipsTagRead) {
    std::string a = dir.File("a.mp3");
    EXPECT_TRUE(list.AddEntry(U(a), u"Given"));
    EXPECT_EQ(player.readTags, 0);
    std::string b = dir.File("b.mp3");
    EXPECT_TRUE(list.AddEntry(U(b)));
    EXPECT_EQ(player.readTags, 1);
    EXPECT_EQ(list.EntryText(0), u"Given");
}

TEST_F(PlaylistTest, DeletingTheCurrentLastOfThreeOpensTheFirst) {
    std::string a = Add("a.mp3");
    Add("b.mp3");
    std::string c = Add("c.mp3");
    ASSERT_TRUE(list.PlayEntry(2));
    EXPECT_EQ(player.openPath, c);
    EXPECT_TRUE(list.DeleteEntry(2));
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(player.openPath, a);
    EXPECT_EQ(player.state, kStopped) << "the new current entry is not played";
    EXPECT_EQ(lyrics.loadedFor, a);
    ExpectRowsInStep();
}

TEST_F(PlaylistTest, DeletingAroundTheCurrentEntry) {
    Add("a.mp3");
    std::string b = Add("b.mp3");
    std::string c = Add("c.mp3");
    list.OpenEntry(1);
    EXPECT_TRUE(list.DeleteEntry(0));   // before the current one
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(PathOf(0), b);
    EXPECT_TRUE(list.DeleteEntry(0));   // the current one, not last: the next takes its place
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(player.openPath, c);
    EXPECT_FALSE(list.DeleteEntry(5));
    EXPECT_FALSE(list.DeleteEntry(-1));
    ExpectRowsInStep();
}

TEST_F(PlaylistTest, DeletingTheOnlyEntryClosesAndClearsLyrics) {
    Add("a.mp3");
    ASSERT_TRUE(lyrics.IsLoaded());
    EXPECT_TRUE(list.DeleteEntry(0));
    EXPECT_EQ(list.CurrentIndex(), -1);
    EXPECT_TRUE(player.openPath.empty());
    EXPECT_FALSE(lyrics.IsLoaded());
    // The next add opens again (nothing is remembered of the closed entry).
    std::string b = Add("b.mp3");
    EXPECT_EQ(player.openPath, b);
    ExpectRowsInStep();
}

TEST_F(PlaylistTest, DeleteAllStopsClosesAndKeepsLyrics) {
    Add("a.mp3");
    Add("b.mp3");
    list.PlayEntry(1);
    list.DeleteAllEntries();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CurrentIndex(), -1);
    EXPECT_EQ(player.state, kStopped);
    EXPECT_TRUE(player.openPath.empty());
    EXPECT_TRUE(lyrics.IsLoaded());
    ExpectRowsInStep();
}

TEST_F(PlaylistTest, MovingKeepsTheCurrentEntry) {
    Add("a.mp3");
    std::string b = Add("b.mp3");
    Add("c.mp3");
    list.OpenEntry(1);
    EXPECT_TRUE(list.MoveEntryUp(1));
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(PathOf(0), b);
    EXPECT_FALSE(list.MoveEntryUp(0));
    EXPECT_TRUE(list.MoveEntryDown(1));   // the neighbour below the current one: current stays
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_TRUE(list.MoveEntryDown(0));
    EXPECT_EQ(list.CurrentIndex(), 1);
    EXPECT_TRUE(list.MoveEntryUp(2));     // the neighbour above... is the current one: it moves down
    EXPECT_EQ(list.CurrentIndex(), 2);
    EXPECT_FALSE(list.MoveEntryDown(2));
    EXPECT_EQ(PathOf(2), b);
    ExpectRowsInStep();
}

TEST_F(PlaylistTest, NextWrapsWhateverRepeatSays) {
    std::string a = Add("a.mp3");
    Add("b.mp3");
    for (int32_t repeat : {0, 1, 2}) {
        settings.repeat = repeat;
        list.OpenEntry(1);
        list.NextCommand();
        EXPECT_EQ(list.CurrentIndex(), 0) << "repeat " << repeat;
        EXPECT_EQ(player.state, kStopped) << "stopped stays stopped";
    }
    list.PlayEntry(1);
    list.NextCommand();
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(player.state, kPlaying) << "playing goes on playing";
    EXPECT_EQ(player.openPath, a);
}

TEST_F(PlaylistTest, PreviousStepsBackAndWraps) {
    Add("a.mp3");
    Add("b.mp3");
    Add("c.mp3");
    EXPECT_EQ(list.PreviousIndex(), 2);
    list.OpenEntry(1);
    EXPECT_EQ(list.PreviousIndex(), 0);
    list.PreviousCommand();
    EXPECT_EQ(list.CurrentIndex(), 0);
    list.PreviousCommand();
    EXPECT_EQ(list.CurrentIndex(), 2);
}

TEST_F(PlaylistTest, EndOfListWithoutRepeatOpensFirstAndStops) {
    std::string a = Add("a.mp3");
    Add("b.mp3");
    settings.repeat = 0;
    ASSERT_TRUE(list.PlayEntry(1));
    TrackEnds();
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(player.openPath, a);
    EXPECT_EQ(player.state, kStopped);
    EXPECT_EQ(view.opened.back(), std::make_pair(0, true));
}

TEST_F(PlaylistTest, EndOfListWithRepeatAllPlaysFirst) {
    std::string a = Add("a.mp3");
    Add("b.mp3");
    settings.repeat = 1;
    ASSERT_TRUE(list.PlayEntry(1));
    TrackEnds();
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(player.openPath, a);
    EXPECT_EQ(player.state, kPlaying);
}

TEST_F(PlaylistTest, AutomaticAdvancePlaysTheNext) {
    Add("a.mp3");
    std::string b = Add("b.mp3");
    ASSERT_TRUE(list.PlayEntry(-1));
    TrackEnds();
    EXPECT_EQ(list.CurrentIndex(), 1);
    EXPECT_EQ(player.openPath, b);
    EXPECT_EQ(player.state, kPlaying);
    EXPECT_EQ(lyrics.loadedFor, b);
}

TEST_F(PlaylistTest, ErrorWhilePlayingPlaysTheNext) {
    Add("a.mp3");
    std::string b = Add("b.mp3");
    Add("c.mp3");
    settings.repeat = 1;
    ASSERT_TRUE(list.PlayEntry(0));
    TrackEnds(/*error=*/true);
    EXPECT_EQ(list.CurrentIndex(), 1);
    EXPECT_EQ(player.openPath, b);
    EXPECT_EQ(player.state, kPlaying);
    // An error at the last entry goes on with the first under repeat all.
    list.PlayEntry(2);
    TrackEnds(true);
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(player.state, kPlaying);
    // Without repeat the list ends there, the first entry opened but not played.
    settings.repeat = 0;
    list.PlayEntry(2);
    TrackEnds(true);
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(player.state, kStopped);
}

TEST_F(PlaylistTest, RepeatOneReplaysAndMovesOnAfterAnError) {
    Add("a.mp3");
    Add("b.mp3");
    settings.repeat = 2;
    ASSERT_TRUE(list.PlayEntry(1));
    int opens = player.opens;
    TrackEnds();
    EXPECT_EQ(list.CurrentIndex(), 1);
    EXPECT_EQ(player.state, kPlaying);
    EXPECT_EQ(player.opens, opens) << "replaying needs no new open";
    TrackEnds(true);
    EXPECT_EQ(list.CurrentIndex(), 0) << "a failing track is not repeated forever";
    EXPECT_EQ(player.state, kPlaying);
}

TEST_F(PlaylistTest, ShuffleVisitsEveryEntryOnceThenStops) {
    for (const char* n : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) Add(n);
    settings.repeat = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        list.OpenEntry(0);
        if (settings.shuffle) list.ToggleShuffle();
        list.ToggleShuffle();   // on: the current entry counts as played
        list.SeedRandom(seed);
        ASSERT_TRUE(list.PlayEntry(-1));
        std::set<int32_t> seen{list.CurrentIndex()};
        for (int k = 0; k < 3; ++k) {
            TrackEnds();
            ASSERT_EQ(player.state, kPlaying) << "seed " << seed << " advance " << k;
            EXPECT_TRUE(seen.insert(list.CurrentIndex()).second) << "seed " << seed << " repeats an entry";
        }
        EXPECT_EQ(seen.size(), 4u);
        TrackEnds();
        EXPECT_EQ(player.state, kStopped) << "seed " << seed << ": the round is over";
        EXPECT_NE(list.CurrentIndex(), -1);
    }
}

TEST_F(PlaylistTest, ShuffleWithRepeatStartsANewRound) {
    for (const char* n : {"a.mp3", "b.mp3", "c.mp3"}) Add(n);
    settings.repeat = 1;
    list.ToggleShuffle();
    list.SeedRandom(7);
    ASSERT_TRUE(list.PlayEntry(-1));
    for (int k = 0; k < 10; ++k) {
        TrackEnds();
        EXPECT_EQ(player.state, kPlaying);
    }
}

TEST_F(PlaylistTest, PreviousUnderShuffleReopensTheCurrentEntry) {
    Add("a.mp3");
    Add("b.mp3");
    Add("c.mp3");
    list.ToggleShuffle();
    list.PlayEntry(1);
    player.position = 4000;
    int opens = player.opens;
    EXPECT_EQ(list.PreviousIndex(), 1);
    list.PreviousCommand();
    EXPECT_EQ(list.CurrentIndex(), 1);
    EXPECT_EQ(player.state, kPlaying);
    EXPECT_EQ(player.position, 0) << "it starts over";
    EXPECT_EQ(player.opens, opens);
}

TEST_F(PlaylistTest, ShuffleCommandMarksAndResets) {
    Add("a.mp3");
    Add("b.mp3");
    list.ToggleShuffle();
    EXPECT_EQ(settings.shuffle, 1);
    EXPECT_EQ(list.Entry(0)->played, 1);
    list.OpenEntry(1);
    EXPECT_EQ(list.Entry(1)->played, 1) << "opening under shuffle marks the entry";
    list.StopCommand();
    EXPECT_EQ(list.Entry(0)->played, 0) << "Stop starts a new round";
    EXPECT_EQ(list.Entry(1)->played, 1);
    list.ToggleShuffle();
    EXPECT_EQ(settings.shuffle, 0);
    EXPECT_EQ(list.Entry(1)->played, 0);
}

TEST_F(PlaylistTest, EntryTextForms) {
    std::string plain = dir.File("Some.Song.mp3");
    std::string noExt = dir.File("noext");
    std::string tagged = dir.File("t.mp3");
    std::string titled = dir.File("u.mp3");
    player.tags[tagged] = Tags(u"Artist", u"Song");
    player.tags[titled] = Tags(u"", u"Lonely");
    ASSERT_TRUE(list.AddEntry(U(plain)));
    ASSERT_TRUE(list.AddEntry(U(noExt)));
    ASSERT_TRUE(list.AddEntry(U(tagged)));
    ASSERT_TRUE(list.AddEntry(U(titled)));
    ASSERT_TRUE(list.AddEntry(u"http://radio.example/a"));
    ASSERT_TRUE(list.AddEntry(u"http://radio.example/b", u"Radio B"));
    EXPECT_EQ(list.EntryText(0), u"Some.Song");
    EXPECT_EQ(list.Entry(0)->title, u"Some.Song") << "the file name is remembered as the title";
    EXPECT_EQ(list.EntryText(1), u"noext");
    EXPECT_EQ(list.EntryText(2), u"Artist - Song");
    EXPECT_EQ(list.EntryText(3), u"Lonely");
    EXPECT_EQ(list.EntryText(4), u"http://radio.example/a");
    EXPECT_EQ(list.EntryText(5), u"Radio B");
    std::u16string out = u"unchanged";
    EXPECT_FALSE(list.EntryText(6, out));
    EXPECT_EQ(out, u"unchanged");
    // The current stream shows its stream title, which becomes the entry's title.
    player.streamTitle = u"Now Playing";
    list.OpenEntry(4);
    EXPECT_EQ(list.EntryText(4), u"Now Playing");
    EXPECT_EQ(list.EntryText(5), u"Radio B");
    player.streamTitle.clear();
    EXPECT_EQ(list.EntryText(4), u"Now Playing");
    ExpectRowsInStep();
}

TEST_F(PlaylistTest, OpeningReplacesTagsAndFormat) {
    Add("a.mp3");
    std::string b = dir.File("b.mp3");
    player.durations[b] = 61000;
    ASSERT_TRUE(list.AddEntry(U(b)));
    EXPECT_EQ(list.Entry(1)->format.durationMs, 0) << "not opened yet";
    EXPECT_EQ(list.EntryText(1), u"b");
    player.tags[b] = Tags(u"", u"Later");
    ASSERT_TRUE(list.OpenEntry(1));
    EXPECT_EQ(list.Entry(1)->format.durationMs, 61000);
    EXPECT_EQ(list.EntryText(1), u"Later") << "tags come from the open source";
    ExpectRowsInStep();
}

TEST_F(PlaylistTest, SortByArtistPutsEmptyArtistsFirst) {
    const std::pair<const char*, const char16_t*> files[] = {
        {"1.mp3", u"Zed"}, {"2.mp3", u""}, {"3.mp3", u"Abba"}, {"4.mp3", u"abba"}, {"5.mp3", u""}};
    for (auto [name, artist] : files) {
        std::string p = dir.File(name);
        player.tags[p] = Tags(artist, u"T");
        ASSERT_TRUE(list.AddEntry(U(p)));
    }
    list.OpenEntry(0);   // "Zed" is current
    list.SortEntries(kSortByArtist);
    std::vector<std::u16string> artists;
    for (int32_t i = 0; i < list.Count(); ++i) artists.emplace_back(list.Entry(i)->tags.artist);
    EXPECT_EQ(artists, (std::vector<std::u16string>{u"", u"", u"Abba", u"Zed", u"abba"}))
        << "code unit order: upper case before lower case";
    EXPECT_EQ(std::u16string(list.Entry(list.CurrentIndex())->tags.artist), u"Zed");
    ExpectRowsInStep();
}

TEST_F(PlaylistTest, SortByNameAndPathIgnoreCase) {
    std::string b = dir.File("x/b.mp3");
    std::string a = dir.File("y/A.mp3");
    std::string c = dir.File("Z/c.mp3");
    for (const auto& p : {c, b, a}) ASSERT_TRUE(list.AddEntry(U(p)));
    list.SortEntries(kSortByFileName);
    EXPECT_EQ(PathOf(0), a);
    EXPECT_EQ(PathOf(1), b);
    EXPECT_EQ(PathOf(2), c);
    EXPECT_EQ(list.CurrentIndex(), 2) << "the current entry (first added) is followed";
    list.SortEntries(kSortByFilePath);
    EXPECT_EQ(PathOf(0), b);
    EXPECT_EQ(PathOf(1), a);
    EXPECT_EQ(PathOf(2), c);
    ExpectRowsInStep();
}

TEST_F(PlaylistTest, ReverseTwiceRestoresTheOrder) {
    std::vector<std::string> order;
    for (const char* n : {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"}) order.push_back(Add(n));
    list.OpenEntry(1);
    list.SortEntries(kSortReverse);
    EXPECT_EQ(PathOf(0), order[4]);
    EXPECT_EQ(list.CurrentIndex(), 3);
    list.SortEntries(kSortReverse);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(PathOf(i), order[i]);
    EXPECT_EQ(list.CurrentIndex(), 1);
    list.SortEntries(2);   // not a sort kind: nothing moves
    EXPECT_EQ(PathOf(0), order[0]);
    ExpectRowsInStep();
}

TEST_F(PlaylistTest, SortKeepsRowStates) {
    struct StateView : RowView {
        using RowView::RowView;
        std::vector<uint32_t> states{0x2, 0x0, 0x3};
        uint32_t RowState(int32_t i) override { return states[i]; }
    } stateView{listPtr};
    list.SetListener(&stateView);
    Add("a.mp3");
    Add("b.mp3");
    Add("c.mp3");
    list.SortEntries(kSortReverse);
    EXPECT_EQ(list.Entry(0)->sortState, 0x3u);
    EXPECT_EQ(list.Entry(2)->sortState, kSortCurrent | 0x2u);
}

TEST_F(PlaylistTest, PlayEntryRetriesAFailedOpenOnce) {
    std::string a = dir.File("a.mp3");
    player.unopenable.insert(a);
    ASSERT_TRUE(list.AddEntry(U(a)));
    EXPECT_EQ(list.CurrentIndex(), 0) << "an entry that fails to open still becomes current";
    EXPECT_EQ(view.opened.back(), std::make_pair(0, false));
    player.unopenable.clear();
    int opens = player.opens;
    EXPECT_TRUE(list.PlayEntry(-1));
    EXPECT_EQ(player.opens, opens + 1);
    EXPECT_EQ(player.state, kPlaying);
    // Unopenable for good: both tries fail.
    player.unopenable.insert(a);
    list.DeleteAllEntries();
    ASSERT_TRUE(list.AddEntry(U(a)));
    EXPECT_FALSE(list.PlayEntry(-1));
    EXPECT_FALSE(list.PlayEntry(3));
}

TEST_F(PlaylistTest, PlayPauseFollowsTheSelectedRow) {
    Add("a.mp3");
    std::string b = Add("b.mp3");
    list.PlayPause();
    EXPECT_EQ(player.state, kPlaying);
    list.PlayPause();
    EXPECT_EQ(player.state, kPaused);
    list.PlayPause(1);   // another row selected: it plays that row
    EXPECT_EQ(player.state, kPlaying);
    EXPECT_EQ(player.openPath, b);
    list.PlayPause(1);   // the playing row: pause
    EXPECT_EQ(player.state, kPaused);
    list.StopCommand();
    list.PlayPause(0);
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(player.state, kPlaying);
}

TEST_F(PlaylistTest, StopWithResumeKeepsThePosition) {
    Add("a.mp3");
    settings.resume = 1;
    list.PlayEntry(-1);
    player.position = 12345;
    list.StopCommand();
    EXPECT_EQ(player.state, kStopped);
    EXPECT_EQ(player.position, 12345) << "the next Play continues there";
    EXPECT_EQ(settings.resumeTime, 0);
    int deviceCloses = player.deviceCloses;
    list.StopCommand();   // already stopped: the output device is released
    EXPECT_EQ(player.deviceCloses, deviceCloses + 1);
    settings.resume = 0;
    list.PlayEntry(-1);
    player.position = 5000;
    list.StopCommand();
    EXPECT_EQ(player.position, 0);
}

TEST_F(PlaylistTest, CommandsByIdAndRepeatCycle) {
    Add("a.mp3");
    Add("b.mp3");
    EXPECT_TRUE(list.ExecuteCommand(kCmdRepeat));
    EXPECT_EQ(settings.repeat, 1);
    list.ExecuteCommand(kCmdRepeat);
    EXPECT_EQ(settings.repeat, 2);
    list.ExecuteCommand(kCmdRepeat);
    EXPECT_EQ(settings.repeat, 0);
    settings.repeat = 9;   // out of range from the registry
    list.ExecuteCommand(kCmdRepeat);
    EXPECT_EQ(settings.repeat, 0);
    list.ExecuteCommand(kCmdRepeatOne);
    EXPECT_EQ(settings.repeat, 2);
    list.ExecuteCommand(kCmdPlayPause);
    player.position = 10000;
    list.ExecuteCommand(kCmdRew);
    EXPECT_EQ(player.position, 5000);
    list.ExecuteCommand(kCmdFF);
    EXPECT_EQ(player.position, 10000);
    list.ExecuteCommand(kCmdDown, 0);
    EXPECT_EQ(list.CurrentIndex(), 1);
    list.ExecuteCommand(kCmdDelete, 0);
    EXPECT_EQ(list.Count(), 1);
    list.ExecuteCommand(kCmdDeleteAll);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.ExecuteCommand(12345));
    ExpectRowsInStep();
}

TEST_F(PlaylistTest, CommandListIsSplitAtTheFirstEmptyString) {
    std::u16string buf = u"/a b/c.mp3";
    buf.push_back(0);
    buf += u"/d.mp3";
    buf.push_back(0);
    buf.push_back(0);
    buf += u"/ignored";
    EXPECT_EQ(SplitCommandList(buf), (std::vector<std::u16string>{u"/a b/c.mp3", u"/d.mp3"}));
    EXPECT_TRUE(SplitCommandList(std::u16string(2, u'\0')).empty());
    EXPECT_EQ(SplitCommandList(u"/no/terminator"), (std::vector<std::u16string>{u"/no/terminator"}));
}

}  // namespace tl::test
