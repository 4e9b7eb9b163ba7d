// What the user's playlists hold is never lost: file names whatever their bytes, entries whose
// files are absent right now, a default playlist that could not be read, and paths the M3U
// writer would otherwise write broken.
#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>

#include "PlaylistFixture.h"
#include "platform/Paths.h"
#include "playlist/M3u.h"
#include "playlist/Pls.h"

namespace tl::test {

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

class KeepTest : public PlaylistFixture {};

TEST_F(KeepTest, Latin1FileNameKeepsItsBytesThroughFolderAndPlaylistFile) {
    const std::string name = "caf\xE9.wav";   // Latin-1, not valid UTF-8
    const std::string track = dir.File("m/" + name);
    list.AddFolder(U(dir.path() + "/m"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(PathToNative(list.Entry(0)->path), track) << "the open call gets the name's own bytes";
    EXPECT_TRUE(Playlist::IsPlayableLocation(list.Entry(0)->path));
    EXPECT_EQ(list.EntryText(0), u"caf\uFFFD") << "only the shown text has a replacement";
    EXPECT_EQ(view.rows[0], u"caf\uFFFD");

    const std::string saved = dir.path() + "/m/list.m3u";
    ASSERT_TRUE(list.SavePlaylist(PathFromNative(saved)));
    EXPECT_EQ(ReadBytes(saved), "#EXTM3U\n#EXTINF:1,caf\xEF\xBF\xBD\n" + name + "\n");

    FakePlayer player2;
    FakeLyrics lyrics2;
    Playlist again{player2, lyrics2, settings};
    ASSERT_TRUE(again.LoadPlaylist(PathFromNative(saved)));
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.Entry(0)->path, list.Entry(0)->path);
    EXPECT_EQ(PathToNative(again.Entry(0)->path), track);

    // A PLS file holding the same bytes reads back to the same path too.
    const std::string pls = dir.File("m/list.pls", "[playlist]\nFile1=" + name + "\n");
    Playlist third{player2, lyrics2, settings};
    ASSERT_TRUE(third.LoadPlaylist(PathFromNative(pls)));
    ASSERT_EQ(third.Count(), 1);
    EXPECT_EQ(PathToNative(third.Entry(0)->path), track);
}

TEST_F(KeepTest, AbsentEntriesOfTheDefaultPlaylistStayInTheListAndTheFile) {
    const std::string a = dir.File("a.mp3");
    const std::string text = "#EXTM3U\n#EXTINF:-1,gone\n/media/usb/gone.mp3\n#EXTINF:-1,a\na.mp3\n";
    const std::string defaultPath = dir.File("Cadenzo.m3u", text);
    player.unopenable.insert("/media/usb/gone.mp3");
    list.StartFromDefaultPlaylist(U(defaultPath));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(Utf16ToUtf8(list.Entry(0)->path), "/media/usb/gone.mp3");
    ASSERT_TRUE(list.SavePlaylist(U(defaultPath)));
    EXPECT_EQ(ReadBytes(defaultPath), text) << "the saved list names the absent file as before";

    // A list of nothing but absent files is kept, not deleted as empty.
    const std::string onlyGone = "#EXTM3U\n#EXTINF:-1,gone\n/media/usb/gone.mp3\n";
    FakePlayer p;
    p.unopenable.insert("/media/usb/gone.mp3");
    FakeLyrics l;
    Playlist second{p, l, settings};
    const std::string path2 = dir.File("second/Cadenzo.m3u", onlyGone);
    second.StartFromDefaultPlaylist(U(path2));
    ASSERT_TRUE(second.SavePlaylist(U(path2)));
    EXPECT_EQ(ReadBytes(path2), onlyGone);

    // Paths given directly are still refused when absent.
    EXPECT_FALSE(list.AddEntry(u"/media/usb/other.mp3"));
}

TEST_F(KeepTest, ADefaultPlaylistThatCouldNotBeReadIsMarkedSoExitKeepsIt) {
    // Larger than the reader accepts: it exists, but nothing of it was read.
    const std::string defaultPath = dir.File("Cadenzo.m3u", "#EXTM3U\n/music/a.mp3\n");
    ASSERT_EQ(truncate(defaultPath.c_str(), 32 << 20), 0);
    list.StartFromDefaultPlaylist(U(defaultPath));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.DefaultPlaylistUnreadable());
    EXPECT_EQ(std::filesystem::file_size(defaultPath), 32u << 20);

    // A default playlist that does not exist yet is simply written.
    FakePlayer p;
    FakeLyrics l;
    Playlist fresh{p, l, settings};
    const std::string newPath = dir.path() + "/new/Cadenzo.m3u";
    fresh.StartFromDefaultPlaylist(U(newPath));
    EXPECT_FALSE(fresh.DefaultPlaylistUnreadable());
    ASSERT_TRUE(fresh.AddEntry(U(dir.File("c.mp3"))));
    dir.Dir("new");
    EXPECT_TRUE(fresh.SavePlaylist(U(newPath)));
    EXPECT_TRUE(std::filesystem::exists(newPath));
}

TEST(M3uWriter, PathsAreWrittenSoTheyReadBackTheSame) {
    struct Case {
        const char16_t* path;
        const char* line;   // nullptr: left out
    };
    const Case cases[] = {
        {u"/m/a.mp3", "a.mp3"},
        {u"/m/#1 hit.mp3", "/m/#1 hit.mp3"},
        {u"/m/ lead.mp3", "/m/ lead.mp3"},
        {u"/m/http://x.mp3", "/m/http://x.mp3"},
        {u"/m/sub/#b.mp3", "sub/#b.mp3"},
        {u"/m/two\nlines.mp3", nullptr},
        {u"/m/cr\r.mp3", "cr\r.mp3"},
        {u"/m/end.mp3\r", nullptr},
        {u"/m/trail.mp3 ", nullptr},
        {u"/other/#c.mp3", "/other/#c.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.path));
        std::vector<std::u16string> leftOut;
        std::string text = FormatM3u({{c.path, u"t", 0}}, u"/m/", &leftOut);
        if (!c.line) {
            EXPECT_EQ(text, "#EXTM3U\n");
            EXPECT_EQ(leftOut, std::vector<std::u16string>{c.path});
            continue;
        }
        EXPECT_EQ(text, std::string("#EXTM3U\n#EXTINF:-1,t\n") + c.line + "\n");
        EXPECT_TRUE(leftOut.empty());
        auto items = ParseM3u(text);
        ASSERT_EQ(items.size(), 1u);
        std::u16string back = items[0].path[0] == u'/' ? items[0].path : u"/m/" + items[0].path;
        EXPECT_EQ(back, c.path);
    }
}

TEST_F(KeepTest, APathNoLineCanHoldIsLeftOutWithANotice) {
    const std::string odd = dir.File("two\nlines.mp3");
    const std::string a = dir.File("a.mp3");
    ASSERT_TRUE(list.AddEntry(U(odd)));
    ASSERT_TRUE(list.AddEntry(U(a)));
    const std::string saved = dir.path() + "/l.m3u";
    ASSERT_TRUE(list.SavePlaylist(U(saved)));
    EXPECT_EQ(ReadBytes(saved), "#EXTM3U\n#EXTINF:-1,a\na.mp3\n");
    EXPECT_EQ(view.notSaved, std::vector<std::u16string>{U(odd)});
}

TEST(PlsReader, ALargeFileIsReadInLinearTime) {
    // 100,000 entries (about 4 MB): one walk of the file per entry would take hours.
    constexpr int kEntries = 100000;
    std::string text = "[playlist]\nNumberOfEntries=" + std::to_string(kEntries) + "\n";
    for (int n = 1; n <= kEntries; ++n)
        text += "File" + std::to_string(n) + "=/music/track" + std::to_string(n) + ".mp3\nTitle" + std::to_string(n) + "=T\n";
    const auto start = std::chrono::steady_clock::now();
    auto items = ParsePls(text);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(items.size(), static_cast<size_t>(kEntries));
    EXPECT_EQ(items.back().path, u"/music/track100000.mp3");
    EXPECT_EQ(items.back().title, u"T");
    EXPECT_LT(seconds, 20.0) << "a generous bound; linear reading takes well under a second";
}

TEST(PlsReader, FirstKeyOfTheFirstSectionWins) {
    auto items = ParsePls("[other]\nFile1=/no.mp3\n[playlist]\n; File1=/comment.mp3\nFile1=/a.mp3  \r\n"
                          "File1=/later.mp3\nTitle1= Lead\nFile2=/b.mp3\n[playlist]\nFile3=/c.mp3\n");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path, u"/a.mp3");
    EXPECT_EQ(items[0].title, u" Lead");
    EXPECT_EQ(items[1].path, u"/b.mp3");
}

TEST_F(KeepTest, AFreshSettingsStoreRefusesASecondAddOfTheSameFile) {
    const std::string a = dir.File("a.mp3");
    for (bool readEmptyRegistry : {false, true}) {
        SettingsStore fresh;
        if (readEmptyRegistry) fresh.ReadFrom(Registry{});
        FakePlayer p;
        FakeLyrics l;
        Playlist pl{p, l, fresh};
        EXPECT_TRUE(pl.AddEntry(U(a)));
        EXPECT_FALSE(pl.AddEntry(U(a))) << (readEmptyRegistry ? "first run" : "new store");
        EXPECT_EQ(pl.Count(), 1);
    }
}

}  // namespace tl::test

namespace tl::test {

TEST(M3uReader, ATitleCutOnSpacesReadsBackTheSameAfterASave) {
    // The cut to the title's width can end inside a run of spaces; a saved line loses trailing
    // spaces, so the title must not keep them.
    const std::string title = std::string(kMaxTitleChars - 2, 't') + "     tail";
    auto items = ParseM3u("#EXTINF:1," + title + "\n/a.mp3\n");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, std::u16string(kMaxTitleChars - 2, u't'));
    auto again = ParseM3u(FormatM3u({{items[0].path, items[0].title, 0}}, u""));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].title, items[0].title);
}

}  // namespace tl::test
