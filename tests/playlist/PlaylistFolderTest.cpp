// Adding folders, and the hand-off of a command list.
#include <gtest/gtest.h>

#include "PlaylistFixture.h"

namespace tl::test {

class FolderTest : public PlaylistFixture {
protected:
    // Cuts the temporary folder and the slash after it from each path, so <folder>/m/a.mp3 becomes
    // m/a.mp3. It counts characters without comparing them, so it is only meaningful for entries
    // inside that folder.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list.Count(); ++i) {
            std::string p = Utf16ToUtf8(list.Entry(i)->path);
            out.push_back(p.substr(dir.path().size() + 1));
        }
        return out;
    }
};

TEST_F(FolderTest, PlayableFilesSortedWithoutCase) {
    for (const char* n : {"b.MP3", "A.ogg", "c.wav", "d.txt", "e.mp2", "f.mpa", "g.RMP", "noext", "h.mp3.bak"})
        dir.File(std::string("m/") + n);
    // A folder with a playable extension is still no track, and x.mp3 in m/sub stays out because
    // subfolders are not searched unless the setting asks for it.
    dir.Dir("m/dir.mp3");
    dir.File("m/sub/x.mp3");
    // A FIFO is not a regular file and must be skipped by the walk: opening one for reading
    // normally blocks until a writer appears. The symlink below leads to a regular file and is
    // listed under its own name.
    ASSERT_EQ(mkfifo((dir.path() + "/m/pipe.mp3").c_str(), 0600), 0);
    ASSERT_EQ(symlink((dir.path() + "/m/c.wav").c_str(), (dir.path() + "/m/link.mp3").c_str()), 0);
    list.AddFolder(U(dir.path() + "/m"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"m/A.ogg", "m/b.MP3", "m/c.wav", "m/e.mp2", "m/f.mpa", "m/g.RMP",
                                                 "m/link.mp3"}));
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(player.opens, 1);
    EXPECT_EQ(player.plays, 0);
}

TEST_F(FolderTest, TrailingSlashAndPluginExtensions) {
    dir.File("m/a.mp3");
    dir.File("m/b.WMA");
    dir.File("m/c.xyz");
    // The empty extension is dropped and MP3 is recognised as the built-in mp3 despite its case,
    // so only wma is appended after the built-in ones.
    settings.pluginExtensions = {u"wma", u"", u"MP3"};
    list.AddFolder(U(dir.path() + "/m/"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"m/a.mp3", "m/b.WMA"}));
    EXPECT_EQ(list.PlayableExtensions(),
              (std::vector<std::u16string>{u"rmp", u"mp3", u"mp2", u"mpa", u"ogg", u"wav", u"wma"}));
}

TEST_F(FolderTest, SubFoldersFollowTheirParentsFiles) {
    dir.File("m/z.mp3");
    dir.File("m/one/b.mp3");
    dir.File("m/one/a.mp3");
    dir.File("m/one/deeper/c.mp3");
    settings.searchSubFolders = 0;
    list.AddFolder(U(dir.path() + "/m"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"m/z.mp3"}));
    list.DeleteAllEntries();
    settings.searchSubFolders = 1;
    list.AddFolder(U(dir.path() + "/m"));
    // The files of a folder come before those of its subfolders, so z.mp3 leads although it sorts
    // after one.
    EXPECT_EQ(Names(), (std::vector<std::string>{"m/z.mp3", "m/one/a.mp3", "m/one/b.mp3", "m/one/deeper/c.mp3"}));
}

TEST_F(FolderTest, LinkLoopsAndMissingFoldersEndQuietly) {
    dir.File("m/a.mp3");
    // The link leads back to its own parent. A walk that followed it blindly would add a.mp3 again
    // as m/loop/a.mp3, m/loop/loop/a.mp3 and so on.
    ASSERT_EQ(symlink((dir.path() + "/m").c_str(), (dir.path() + "/m/loop").c_str()), 0);
    settings.searchSubFolders = 1;
    list.AddFolder(U(dir.path() + "/m"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"m/a.mp3"}));
    list.AddFolder(U(dir.path() + "/missing"));
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(FolderTest, HandOffAddsFolderPlaylistAndTrackThenPlays) {
    dir.File("music/b.mp3");
    dir.File("music/a.mp3");
    std::string listed = dir.File("other/listed.mp3");
    std::string m3u = dir.File("lists/mix.M3U", "#EXTM3U\n../other/listed.mp3\n");
    std::string track = dir.File("t.ogg");
    list.AddEntry(U(dir.File("old.mp3")));
    list.HandOff({U(dir.path() + "/music"), U(m3u), U(track), U(dir.path() + "/missing.mp3")});
    // The hand-off replaces the list, so old.mp3 is gone. A missing path given directly is
    // dropped, unlike a missing line inside a playlist file. The listed track keeps the ../ from
    // its line, as paths are joined without being normalised.
    EXPECT_EQ(Names(), (std::vector<std::string>{"music/a.mp3", "music/b.mp3", "lists/../other/listed.mp3", "t.ogg"}));
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(player.state, kPlaying);
    EXPECT_EQ(player.openPath, dir.path() + "/music/a.mp3");
}

TEST_F(FolderTest, CommandListOnlyWithItsTag) {
    std::string a = dir.File("a.mp3");
    std::u16string buf = U(a);
    // Two NULs follow the path: one ends the string and the other, an empty string, ends the list.
    buf.push_back(0);
    buf.push_back(0);
    list.ReceiveCommandList(562, buf);
    EXPECT_EQ(list.Count(), 0);
    list.ReceiveCommandList(COMMAND_LIST_TAG, buf);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(player.state, kPlaying);
}

TEST_F(FolderTest, EmptyHandOffStopsAndPlaysNothing) {
    list.AddEntry(U(dir.File("a.mp3")));
    list.PlayEntry(-1);
    // An empty hand-off still replaces the list, so the old entry goes and the engine ends up
    // stopped.
    list.HandOff({});
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(player.state, kStopped);
}

}  // namespace tl::test
