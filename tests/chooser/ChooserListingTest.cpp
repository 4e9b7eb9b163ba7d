/*
 * Builds small folder trees on disk, lists them with the chooser's listing functions and compares
 * names, paths, sizes and folder flags. Row order is a large part of it: by extension in table
 * order, then by name whatever the case, with a folder's own files ahead of those in its
 * sub-folders. Paths go in through PathFromNative and come out through PathToNative, so names that
 * are not UTF-8 can be compared byte for byte. Two tests look at the running system's /proc and so
 * need Linux.
 */
#include "dialogs/ChooserListing.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "tests/support/TempDir.h"

namespace tl {
namespace {

using test::TempDir;

// The order counts: mp3 before wav before m3u is what the expected rows below rest on.
const std::vector<std::u16string> kAudioAndPlaylists = {u"rmp", u"mp3", u"mp2", u"mpa", u"ogg",
                                                         u"wav", u"m3u", u"pls"};

// Gives display text, in which undecodable bytes are already replaced; use the path where the
// exact bytes matter.
std::vector<std::string> Names(const std::vector<ChooserRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(Utf16ToUtf8(DisplayText(r.name)));
    return out;
}

// Paths below the folder, so a wrong join or a wrong folder shows in the failure.
std::vector<std::string> Relative(const std::vector<ChooserRow>& rows, const TempDir& dir) {
    std::vector<std::string> out;
    for (const auto& r : rows) {
        std::string p = PathToNative(r.path);
        // rfind from position 0 is a "starts with" test. The added "/" keeps a neighbour such as
        // /tmp/x10 from passing as inside /tmp/x1.
        out.push_back(p.rfind(dir.path() + "/", 0) == 0 ? p.substr(dir.path().size() + 1) : "OUTSIDE:" + p);
    }
    return out;
}

TEST(ChooserRows, GroupedByExtensionInTableOrder) {
    TempDir dir("chooser");
    // Made in the reverse order, so the listing's own order cannot pass for the table's.
    dir.File("c.m3u");
    dir.File("b.wav");
    dir.File("a.mp3");
    dir.File("notes.txt");
    dir.File("mp3");          // no dot: no extension
    dir.Dir("folder.mp3");    // a folder is never a row
    auto rows = ListChooserRows(PathFromNative(dir.path()), kAudioAndPlaylists, {}, false);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"a.mp3", "b.wav", "c.m3u"}));
    EXPECT_EQ(Relative(rows, dir), (std::vector<std::string>{"a.mp3", "b.wav", "c.m3u"}));
}

TEST(ChooserRows, ExtensionsIgnoreCaseAndExtrasComeLast) {
    TempDir dir("chooser");
    dir.File("song.wma");
    dir.File("b.mp3");
    dir.File("SONG.MP3");
    dir.File("Take.Wav");
    dir.File("A.mp3");
    // The plug-in list may repeat a built-in type in another case: its files are listed once.
    auto rows = ListChooserRows(PathFromNative(dir.path()), kAudioAndPlaylists, {u"WMA", u"Mp3"}, false);
    // A plain byte comparison would put SONG.MP3 before b.mp3, as capitals come first in ASCII.
    // The wma file is last because its type is found in the extras alone.
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"A.mp3", "b.mp3", "SONG.MP3", "Take.Wav", "song.wma"}));
}

// Grouping by extension starts afresh in each folder: a/3.wav comes before a/deep/4.mp3 although
// mp3 is ahead of wav in the table. All of a, deep included, is finished before b begins.
TEST(ChooserRows, SubFoldersFollowTheirParentsFilesDepthFirst) {
    TempDir dir("chooser");
    dir.File("Music/z.wav");
    dir.File("Music/1.mp3");
    dir.File("Music/b/2.mp3");
    dir.File("Music/a/deep/4.mp3");
    dir.File("Music/a/3.wav");
    dir.Dir("Music/empty");
    const std::u16string music = PathFromNative(dir.Path("Music"));

    EXPECT_EQ(Relative(ListChooserRows(music, kAudioAndPlaylists, {}, false), dir),
              (std::vector<std::string>{"Music/1.mp3", "Music/z.wav"}));
    EXPECT_EQ(Relative(ListChooserRows(music, kAudioAndPlaylists, {}, true), dir),
              (std::vector<std::string>{"Music/1.mp3", "Music/z.wav", "Music/a/3.wav", "Music/a/deep/4.mp3",
                                        "Music/b/2.mp3"}));
    // A trailing "/" (the form ChosenFolder gives) joins the same way.
    EXPECT_EQ(Relative(ListChooserRows(music + u"/", kAudioAndPlaylists, {}, false), dir),
              (std::vector<std::string>{"Music/1.mp3", "Music/z.wav"}));
}

TEST(ChooserRows, LinkBackToAParentIsWalkedOnce) {
    TempDir dir("chooser");
    dir.File("Music/1.mp3");
    dir.File("Music/sub/2.mp3");
    // Without a memory of the folders already walked, 1.mp3 would come back as sub/loop/1.mp3, and
    // so on round the loop.
    ASSERT_EQ(symlink(dir.Path("Music").c_str(), dir.Path("Music/sub/loop").c_str()), 0);
    // The extension fits but the target does not exist, so this link must not become a row.
    ASSERT_EQ(symlink(dir.Path("nowhere").c_str(), dir.Path("Music/dangling.mp3").c_str()), 0);
    auto rows = ListChooserRows(PathFromNative(dir.Path("Music")), kAudioAndPlaylists, {}, true);
    EXPECT_EQ(Relative(rows, dir), (std::vector<std::string>{"Music/1.mp3", "Music/sub/2.mp3"}));
}

TEST(ChooserRows, KernelFileSystemsAreNotWalkedInto) {
    // /proc holds thousands of folders and links that lead back into the tree; a recursive
    // listing of it must come back at once with nothing.
    auto rows = ListChooserRows(u"/proc", kAudioAndPlaylists, {}, true);
    EXPECT_TRUE(rows.empty());
}

// A missing folder is answered with an empty list, not an exception, by both listing functions.
TEST(ChooserRows, FolderThatCannotBeListedGivesNothing) {
    TempDir dir("chooser");
    EXPECT_TRUE(ListChooserRows(PathFromNative(dir.Path("missing")), kAudioAndPlaylists, {}, true).empty());
    EXPECT_TRUE(ListChooserFolders(PathFromNative(dir.Path("missing"))).empty());
}

TEST(ChooserRows, SizesAreTheFilesOwn) {
    TempDir dir("chooser");
    // One byte more than a kilobyte, and an empty file beside it: different sizes show a mix-up
    // between rows, and a size of 0 must not drop the row.
    dir.File("a.mp3", std::string(1025, 'x'));
    dir.File("b.wav", "");
    auto rows = ListChooserRows(PathFromNative(dir.path()), kAudioAndPlaylists, {}, false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size, 1025u);
    EXPECT_EQ(rows[1].size, 0u);
}

TEST(ChooserRows, NameThatIsNotUtf8IsListedAndOpens) {
    TempDir dir("chooser");
    const std::string native = dir.path() + "/caf\xe9 \xff.mp3";
    dir.File("caf\xe9 \xff.mp3", "latin-1 name");
    auto rows = ListChooserRows(PathFromNative(dir.path()), kAudioAndPlaylists, {}, false);
    ASSERT_EQ(rows.size(), 1u);
    // The display name has lost the two bytes 0xE9 and 0xFF, so the file can be opened only if the
    // path keeps them. That is what the next check holds.
    EXPECT_EQ(DisplayText(rows[0].name), u"caf\uFFFD \uFFFD.mp3");
    EXPECT_EQ(PathToNative(rows[0].path), native);
    const int fd = ::open(PathToNative(rows[0].path).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Zero-filled and larger than the 12 bytes read, so the text is terminated when it becomes a
    // string.
    char buf[32] = {};
    EXPECT_EQ(::read(fd, buf, sizeof buf), 12);
    ::close(fd);
    EXPECT_EQ(std::string(buf), "latin-1 name");
}

// A unit gives way to the next just above its limit: 1024 is still in bytes, and 1025 / 1024 shows
// as 1.0KB. MB is the largest unit, so 8 << 40 bytes are 8 * 1048576 = 8388608 MB, a size that
// also needs more than 32 bits.
TEST(ChooserSize, Thresholds) {
    struct Case {
        uint64_t bytes;
        const char16_t* text;
    };
    const Case cases[] = {
        {0, u"0B"},           {1024, u"1024B"},        {1025, u"1.0KB"},
        {1536, u"1.5KB"},     {1048576, u"1024.0KB"},  {1048577, u"1.0MB"},
        {5u * 1048576 + 1048576 / 4, u"5.2MB"},  // 5.25 rounds to even in printf
        {8ull << 40, u"8388608.0MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooserSizeText(c.bytes), c.text) << c.bytes;
}

TEST(ChooserFolders, SortedByNameWithExpandButtonOnlyWhereThereAreSubFolders) {
    TempDir dir("chooser");
    dir.Dir("root/gamma/inner");
    dir.Dir("root/beta");
    dir.Dir("root/Alpha");
    dir.File("root/file.mp3");
    dir.File("root/beta/only-a-file.mp3");
    // The link points at gamma, which holds inner, so delta must be listed as a folder and get a
    // button as well.
    ASSERT_EQ(symlink(dir.Path("root/gamma").c_str(), dir.Path("root/delta").c_str()), 0);
    auto folders = ListChooserFolders(PathFromNative(dir.Path("root")));
    ASSERT_EQ(folders.size(), 4u);
    std::vector<std::string> names;
    for (const auto& f : folders) names.push_back(Utf16ToUtf8(f.name));
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "delta", "gamma"}));
    EXPECT_FALSE(folders[0].hasSubFolders);
    EXPECT_FALSE(folders[1].hasSubFolders);
    EXPECT_TRUE(folders[2].hasSubFolders);  // a link to a folder is a folder
    EXPECT_TRUE(folders[3].hasSubFolders);
    // Everything here lies in one temporary folder, so no entry, the link included, crosses into
    // another file system.
    for (const auto& f : folders) EXPECT_FALSE(f.mountPoint) << Utf16ToUtf8(f.name);
    EXPECT_TRUE(HasChooserSubFolder(PathFromNative(dir.Path("root"))));
    EXPECT_FALSE(HasChooserSubFolder(PathFromNative(dir.Path("root/beta"))));
}

TEST(ChooserFolders, ProcUnderTheRootIsAnotherFileSystem) {
    auto folders = ListChooserFolders(u"/");
    bool sawProc = false;
    for (const auto& f : folders)
        if (f.name == u"proc") {
            sawProc = true;
            EXPECT_TRUE(f.mountPoint);
        }
    // Without this the test would pass when proc was not listed at all, as the loop would have
    // checked nothing.
    EXPECT_TRUE(sawProc);
}

TEST(ChooserPaths, ComponentsAndJoin) {
    // Empty parts are dropped, so leading, trailing and doubled slashes add no component, and the
    // root gives an empty list.
    EXPECT_EQ(ChooserPathComponents(u"/home/ann/"), (std::vector<std::u16string>{u"home", u"ann"}));
    EXPECT_EQ(ChooserPathComponents(u"/media//card"), (std::vector<std::u16string>{u"media", u"card"}));
    EXPECT_TRUE(ChooserPathComponents(u"/").empty());
    EXPECT_TRUE(ChooserPathComponents(u"").empty());
    // A folder that already ends in "/" must not get a second one, the root being the plainest
    // case.
    EXPECT_EQ(ChooserJoin(u"/", u"home"), u"/home");
    EXPECT_EQ(ChooserJoin(u"/home", u"ann"), u"/home/ann");
    EXPECT_EQ(ChooserJoin(u"/home/", u"ann"), u"/home/ann");
}

}  // namespace
}  // namespace tl
