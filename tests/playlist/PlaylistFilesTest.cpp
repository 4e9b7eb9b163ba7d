// M3U and PLS reading and writing, and the start-up and exit steps around the default playlist.
#include <gtest/gtest.h>

#include "platform/AtomicFile.h"
#include "playlist/M3u.h"
#include "playlist/Pls.h"
#include "FakePlayer.h"

namespace tl::test {

namespace {

// Reports a failed read with EXPECT rather than ASSERT, because a gtest ASSERT can only be used in
// a function returning void. The caller goes on to compare whatever out holds.
std::string ReadAll(const std::string& path) {
    std::string out;
    EXPECT_TRUE(ReadWholeFile(U(path), out));
    return out;
}

}  // namespace

// A title from #EXTINF is held until the next path line and used up by it, so plain.mp3, which
// follows Pop/a.mp3 directly, gets none. Comments and blank lines in between do not drop the held
// title.
TEST(M3uParse, TitlesCommentsAndLineEnds) {
    auto items = ParseM3u(
        "\xEF\xBB\xBF#EXTM3U\r\n"
        "#EXTINF:123,Artist - Song\r\n"
        "#a comment between title and path\n"
        "\n"
        "Pop/a.mp3   \n"
        "plain.mp3\n"
        "#EXTINF:5,   Spaced\n"
        "#EXTINF:-1,\n"        // an empty title leaves the pending one
        "/abs/b.mp3\n"
        "#EXTINF:7 no comma\n"
        "c.mp3\n"
        "#EXTINF:1,Lost at the end\n");
    // Four path lines give four items. The closing #EXTINF has no path after it and adds nothing,
    // and the byte order mark ahead of #EXTM3U must not turn that line into a path.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].path, u"Pop/a.mp3");
    EXPECT_EQ(items[0].title, u"Artist - Song");
    EXPECT_EQ(items[1].path, u"plain.mp3");
    EXPECT_EQ(items[1].title, u"");
    EXPECT_EQ(items[2].path, u"/abs/b.mp3");
    EXPECT_EQ(items[2].title, u"Spaced");
    EXPECT_EQ(items[3].path, u"c.mp3");
    // Without a comma the #EXTINF line carries no title, so the words after the 7 are not taken
    // for one.
    EXPECT_EQ(items[3].title, u"");
}

TEST(M3uParse, LongLinesStayWholeAndTitlesAreCut) {
    std::string longPath = "/" + std::string(700, 'p') + ".mp3";
    std::string longTitle(400, 't');
    auto items = ParseM3u("#EXTINF:1," + longTitle + "\n" + longPath + "\nlast.mp3");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path.size(), longPath.size()) << "a long path is never cut into pieces";
    // Titles, unlike paths, have a limit: the 400 letters must come back as exactly
    // kMaxTitleChars.
    EXPECT_EQ(items[0].title.size(), kMaxTitleChars);
    EXPECT_EQ(items[1].path, u"last.mp3") << "a last line without a line feed counts";
    // The explicit length of 19 keeps the NUL inside the string; built from the bare literal it
    // would end at a.mp3. The parser cuts that one line at the NUL and still reads b.mp3 from the
    // next.
    auto nul = ParseM3u(std::string("a.mp3\0hidden\nb.mp3\n", 19));
    ASSERT_EQ(nul.size(), 2u);
    EXPECT_EQ(nul[0].path, u"a.mp3");
}

TEST(M3uFormat, DurationsRelativePathsAndLineBreaks) {
    // Durations are milliseconds and are written as whole seconds, rounded down: 125999 becomes
    // 125 and 1000 becomes 1, while 0 means the length is unknown and becomes -1. A line feed in a
    // title turns into a space, since it would otherwise split the #EXTINF line in two.
    std::vector<M3uEntry> rows = {
        {u"/Music/Pop/a.mp3", u"A", 0},
        {u"/Other/b.mp3", u"B\nC", 125999},
        {u"http://radio.example/s", u"Radio", 0},
        {u"/MusicX/c.mp3", u"C", 1000},
    };
    // The base folder ends in a slash, so /Music/Pop/a.mp3 loses its prefix while /MusicX/c.mp3,
    // which only shares the first letters, stays whole. The URL is written as it is.
    EXPECT_EQ(FormatM3u(rows, u"/Music/"),
              "#EXTM3U\n"
              "#EXTINF:-1,A\nPop/a.mp3\n"
              "#EXTINF:125,B C\n/Other/b.mp3\n"
              "#EXTINF:-1,Radio\nhttp://radio.example/s\n"
              "#EXTINF:1,C\n/MusicX/c.mp3\n");
}

TEST(PlsParse, NumberedKeysOfThePlaylistSection) {
    // Numbering is followed upwards from File1 and ends at the first missing number: File3 is
    // absent, so File4 is not read even though NumberOfEntries says 3.
    auto items = ParsePls(
        "[other]\nFile1=/wrong.mp3\n"
        "[playlist]\r\nNumberOfEntries=3\r\n"
        "File1=/a.mp3\r\nTitle1=First  \r\n"
        "File2=b.mp3\r\n"
        "File4=/d.mp3\r\n"
        "Version=2\r\n");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path, u"/a.mp3");
    EXPECT_EQ(items[0].title, u"First");
    EXPECT_EQ(items[1].path, u"b.mp3");
    EXPECT_EQ(items[1].title, u"");
    EXPECT_TRUE(ParsePls("[playlist]\nfile1=/a.mp3\n").empty()) << "keys are compared with their case";
    EXPECT_TRUE(ParsePls("[playlist]\nFile1 =/a.mp3\n").empty()) << "and with their spaces";
    EXPECT_TRUE(ParsePls("[Playlist]\nFile1=/a.mp3\n").empty());
    EXPECT_TRUE(ParsePls("[playlist]\n[playlist]\nFile1=/a.mp3\n").empty()) << "only the first section counts";
}

// Tests change settings after the playlist is built and the changes still take effect, so list
// works on these very objects. It is declared last so that it is built after them and destroyed
// before them.
class FilesTest : public ::testing::Test {
protected:
    TempDir dir;
    FakePlayer player;
    FakeLyrics lyrics;
    SettingsStore settings;
    Playlist list{player, lyrics, settings};

    // Entry(i) is dereferenced unchecked, so a test has to assert the count before it asks for a
    // path.
    std::string PathOf(int32_t i) { return Utf16ToUtf8(list.Entry(i)->path); }
};

TEST_F(FilesTest, RelativeAndAbsoluteLines) {
    std::string a = dir.File("Music/Pop/a.mp3");
    std::string b = dir.File("Other/b.mp3");
    std::string m3u = dir.File("Music/list.m3u",
                               "#EXTM3U\nPop/a.mp3\n" + b + "\nPop/missing.mp3\n/nowhere/c.mp3\nPop\n");
    dir.Dir("Music/Pop");
    EXPECT_TRUE(list.LoadPlaylist(U(m3u)));
    // Absent files are the user's entries all the same (a disk not mounted right now); a line
    // naming a folder is no track.
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(PathOf(0), a);
    EXPECT_EQ(PathOf(1), b);
    // Relative lines are joined to the folder of the playlist file, here Music, and not to the
    // working directory.
    EXPECT_EQ(PathOf(2), dir.path() + "/Music/Pop/missing.mp3");
    EXPECT_EQ(PathOf(3), "/nowhere/c.mp3");
}

TEST_F(FilesTest, TitlesFromTheFileAndM3u8ReadAsM3u) {
    dir.File("a.mp3");
    dir.File("b.mp3");
    std::string m3u8 = dir.File("list.M3U8", "#EXTINF:123,Artist - Song\n# comment\na.mp3\nb.mp3\n#EXTINF:1,gone\n");
    EXPECT_TRUE(Playlist::IsPlaylistFile(U(m3u8)));
    list.LoadPlaylist(U(m3u8));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.EntryText(0), u"Artist - Song");
    // b.mp3 has no title in the file, so its tags are asked for. The fake knows none, and the row
    // falls back to the file name without its extension.
    EXPECT_EQ(list.EntryText(1), u"b");
    EXPECT_EQ(player.readTags, 1) << "a titled line reads no tags";
}

TEST_F(FilesTest, PlsWithAGap) {
    dir.File("a.mp3");
    dir.File("b.mp3");
    dir.File("d.mp3");
    std::string pls = dir.File("list.pls", "[playlist]\nFile1=a.mp3\nTitle1=Song A\nFile2=b.mp3\nFile4=d.mp3\n");
    list.LoadPlaylist(U(pls));
    // The gap at File3 ends the list here as well, so d.mp3 is left out although it exists on
    // disk.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.EntryText(0), u"Song A");
    EXPECT_EQ(PathOf(1), dir.path() + "/b.mp3");
}

TEST_F(FilesTest, PlaylistFileTest) {
    // The extension is compared without regard to case and taken from the last path component
    // only, so the folder x.m3u in /x.m3u/track does not count.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"/x/list.m3u", true}, {u"/x/list.M3U", true}, {u"/x/list.m3u8", true}, {u"/x/list.PLS", true},
        {u"/x/list.mp3", false}, {u"/x/list", false}, {u"/x/list.m3", false}, {u"/x.m3u/track", false},
        {u"/x/list.pl", false}, {u"", false},
    };
    for (auto [path, expected] : cases) EXPECT_EQ(Playlist::IsPlaylistFile(path), expected) << Utf16ToUtf8(path);
    std::string other = dir.File("list.txt", "a.mp3\n");
    dir.File("a.mp3");
    list.LoadPlaylist(U(other));
    EXPECT_EQ(list.Count(), 0) << "other extensions load nothing";
    list.LoadPlaylist(U(dir.path() + "/missing.m3u"));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(FilesTest, SavingRelativeToThePlaylistsFolder) {
    std::string a = dir.File("Music/Pop/a.mp3");
    ASSERT_TRUE(list.AddEntry(U(a)));
    dir.Dir("Other");
    ASSERT_TRUE(list.SavePlaylist(U(dir.path() + "/Music/x.m3u")));
    // The length of 1 comes from the fake engine: adding to an empty list opens that entry, and
    // GetFormatInfo reports 1000 ms for a path with no duration set.
    EXPECT_EQ(ReadAll(dir.path() + "/Music/x.m3u"), "#EXTM3U\n#EXTINF:1,a\nPop/a.mp3\n");
    ASSERT_TRUE(list.SavePlaylist(U(dir.path() + "/Other/x.m3u")));
    // Seen from Other the track lies outside the playlist's folder. No ../ path is formed; the
    // full path is written.
    EXPECT_EQ(ReadAll(dir.path() + "/Other/x.m3u"), "#EXTM3U\n#EXTINF:1,a\n" + a + "\n");
}

TEST_F(FilesTest, ABareFileNameSavesFullPaths) {
    // A playlist named without any folder has no folder of its own to be relative to.
    std::string a = dir.File("Music/Pop/a.mp3");
    ASSERT_TRUE(list.AddEntry(U(a)));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path() + "/Music");
    // The working directory belongs to the whole process, so it is put back before the ASSERT
    // below, which could leave the test early. The result waits in saved until then.
    const bool saved = list.SavePlaylist(u"bare.m3u");
    std::filesystem::current_path(before);
    ASSERT_TRUE(saved);
    EXPECT_EQ(ReadAll(dir.path() + "/Music/bare.m3u"), "#EXTM3U\n#EXTINF:1,a\n" + a + "\n");
}

TEST_F(FilesTest, NeverOpenedEntriesSaveMinusOne) {
    dir.File("a.mp3");
    dir.File("b.mp3");
    ASSERT_TRUE(list.AddEntry(U(dir.path() + "/a.mp3")));
    ASSERT_TRUE(list.AddEntry(U(dir.path() + "/b.mp3")));
    ASSERT_TRUE(list.SavePlaylist(U(dir.path() + "/l.m3u")));
    // Only a.mp3 was opened, being the first entry of an empty list. b.mp3 was merely added, so
    // its length is unknown and saved as -1.
    EXPECT_EQ(ReadAll(dir.path() + "/l.m3u"), "#EXTM3U\n#EXTINF:1,a\na.mp3\n#EXTINF:-1,b\nb.mp3\n");
}

TEST_F(FilesTest, RoundTrip) {
    std::string a = dir.File("m/a.mp3");
    std::string b = dir.File("m/sub/b.mp3");
    std::string c = dir.File("elsewhere/c.mp3");
    player.tags[b] = Tags(u"Artist", u"Tagged");
    for (const auto& p : {a, b, c}) ASSERT_TRUE(list.AddEntry(U(p)));
    ASSERT_TRUE(list.AddEntry(u"http://radio.example/s", u"Radio"));
    // The playlist sits in m, so a.mp3 and sub/b.mp3 lie below it while c.mp3 and the URL do not.
    // Loading has to bring back the same full path from both the relative and the absolute form.
    std::string saved = dir.path() + "/m/saved.m3u";
    ASSERT_TRUE(list.SavePlaylist(U(saved)));

    // This second player knows no tags, so the tagged text of b.mp3 can only match if it was saved
    // to the file and read back.
    FakePlayer player2;
    FakeLyrics lyrics2;
    Playlist again{player2, lyrics2, settings};
    again.LoadPlaylist(U(saved));
    ASSERT_EQ(again.Count(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(again.Entry(i)->path, list.Entry(i)->path);
        EXPECT_EQ(again.EntryText(i), list.EntryText(i));
    }
    // A second save of what was loaded gives the same bytes.
    std::string saved2 = dir.path() + "/m/saved2.m3u";
    ASSERT_TRUE(again.SavePlaylist(U(saved2)));
    EXPECT_EQ(ReadAll(saved2), ReadAll(saved));
}

TEST_F(FilesTest, EmptyPlaylistDeletesTheFileAndFailedWritesKeepTheOld) {
    std::string target = dir.File("l.m3u", "#EXTM3U\nold\n");
    EXPECT_TRUE(list.SavePlaylist(U(target)));
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(list.SavePlaylist(U(target))) << "nothing to delete is fine";

    // The saves above deleted the file, so it is written anew. The list needs an entry too, or the
    // next save would delete the file instead of writing it.
    dir.File("l.m3u", "#EXTM3U\nold\n");
    ASSERT_TRUE(list.AddEntry(U(dir.File("a.mp3"))));
    SetAtomicWriteHookForTest([](const std::string&) { return false; });
    // EXPECT rather than ASSERT, so that the hook is removed even when this check fails; left in
    // place it would disturb later saves.
    EXPECT_FALSE(list.SavePlaylist(U(target)));
    SetAtomicWriteHookForTest(nullptr);
    EXPECT_EQ(ReadAll(target), "#EXTM3U\nold\n");
}

// The default playlist names its tracks by relative path, so it has to sit in their folder. tracks
// keeps the full paths in playlist order, for comparison with what the engine opened.
class StartupTest : public FilesTest {
protected:
    std::string defaultPath;
    std::vector<std::string> tracks;
    void SetUp() override {
        for (const char* n : {"a.mp3", "b.mp3", "c.mp3"}) tracks.push_back(dir.File(n));
        defaultPath = dir.File("Cadenzo.m3u", "#EXTM3U\na.mp3\nb.mp3\nc.mp3\n");
    }
};

TEST_F(StartupTest, LoadsWithoutOpeningThenOpensTheFirst) {
    list.StartFromDefaultPlaylist(U(defaultPath));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(player.opens, 1);
    EXPECT_EQ(player.openLog[0], tracks[0]);
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(player.state, kStopped);
}

TEST_F(StartupTest, ResumesTrackAndPositionAndPlaysOnStart) {
    settings.resume = 1;
    settings.resumeTrack = 2;
    settings.resumeTime = 42000;
    settings.playOnStart = 1;
    list.StartFromDefaultPlaylist(U(defaultPath));
    EXPECT_EQ(player.opens, 1) << "only the resumed track is opened";
    EXPECT_EQ(list.CurrentIndex(), 2);
    EXPECT_EQ(player.state, kPlaying);
    // The fake's OpenFile goes through Close and Stop, which set the position to 0, so 42000
    // survives only if the seek comes after the open.
    EXPECT_EQ(player.position, 42000);
    EXPECT_EQ(settings.resumeTime, 0);
}

TEST_F(StartupTest, ResumeTrackOutOfRangeOpensTheFirst) {
    // With three tracks the valid indexes are 0 to 2, so 3 is just past the end. The saved 5000 ms
    // belongs to some other track and must not be applied to the first one, hence the position of
    // 0.
    for (int32_t track : {3, -1, -7}) {
        FakePlayer p;
        FakeLyrics l;
        SettingsStore s;
        s.resume = 1;
        s.resumeTrack = track;
        s.resumeTime = 5000;
        Playlist pl{p, l, s};
        pl.StartFromDefaultPlaylist(U(defaultPath));
        EXPECT_EQ(pl.CurrentIndex(), 0) << track;
        EXPECT_EQ(p.position, 0) << track;
        EXPECT_EQ(p.state, kStopped);
    }
}

TEST_F(StartupTest, NothingWhenTheDefaultPlaylistIsOff) {
    settings.saveDefPlayList = 0;
    // Set on purpose: with no list loaded there is nothing to play, and the request must not start
    // anything.
    settings.playOnStart = 1;
    list.StartFromDefaultPlaylist(U(defaultPath));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(player.plays, 0);
}

TEST_F(StartupTest, ExitRecordsTheResumePointAndCloses) {
    list.StartFromDefaultPlaylist(U(defaultPath));
    list.PlayEntry(1);
    player.position = 7777;
    list.RecordResumePoint();
    // -1 is what a fresh SettingsStore holds; with resume off the call leaves it untouched.
    EXPECT_EQ(settings.resumeTrack, -1) << "Resume is off";
    settings.resume = 1;
    list.RecordResumePoint();
    EXPECT_EQ(settings.resumeTrack, 1);
    EXPECT_EQ(settings.resumeTime, 7777);
    // The resume point has to be recorded before this call. Closing stops the engine, and the
    // fake's Stop resets the position, so 7777 would be lost.
    list.ClosePlayer();
    EXPECT_EQ(player.state, kStopped);
    EXPECT_TRUE(player.openPath.empty());
    // Closing forgets the open: the same entry opens again when asked.
    int opens = player.opens;
    list.OpenEntry(1);
    EXPECT_EQ(player.opens, opens + 1);
}

}  // namespace tl::test
