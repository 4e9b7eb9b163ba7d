/*
 * Checks that a file written in one go is either fully replaced or left as it was, and that
 * symbolic links and permissions survive the write. Each test works in a temporary folder of its
 * own. Where the moment between writing the temporary file and replacing the target matters, a
 * test installs a hook, which receives the temporary file's path and decides by its return value
 * whether the write goes on. The hook stays installed until it is set to nullptr, so each test
 * that sets one also removes it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/Text.h"
#include "tests/support/TempDir.h"

namespace tl {
namespace {

TEST(AtomicFile, WriteReplacesAndReadsBack) {
    const test::TempDir tmp("atomic");
    const std::string dir = tmp.path();
    const std::u16string path = PathFromNative(dir + "/a.txt");
    ASSERT_TRUE(WriteFileAtomically(path, "first"));
    ASSERT_TRUE(WriteFileAtomically(path, "second"));
    std::string got;
    ASSERT_TRUE(ReadWholeFile(path, got));
    EXPECT_EQ(got, "second");
    // "second" has 6 bytes and the limit is 3. The read fails as a whole rather than returning the
    // first 3 bytes.
    EXPECT_FALSE(ReadWholeFile(path, got, 3));   // over the size limit
}

TEST(AtomicFile, AbandonedWriteKeepsTheOldFile) {
    const test::TempDir tmp("atomic");
    const std::string dir = tmp.path();
    const std::u16string path = PathFromNative(dir + "/b.txt");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    // Returning false gives up the write after the temporary file is made but before the target is
    // replaced, much as a crash at that point would. The caller is told through the false result.
    SetAtomicWriteHookForTest([](const std::string&) { return false; });
    EXPECT_FALSE(WriteFileAtomically(path, "new"));
    SetAtomicWriteHookForTest(nullptr);
    std::string got;
    ASSERT_TRUE(ReadWholeFile(path, got));
    EXPECT_EQ(got, "old");
}

TEST(AtomicFile, ReadingAPipeOrFolderFailsAtOnce) {
    const test::TempDir tmp("atomic");
    const std::string dir = tmp.path();
    const std::string fifo = dir + "/pipe.EQF";
    // Nobody opens the other end of this pipe, so a reader that waits for a writer would hang the
    // test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    // A blocking open of a pipe with no writer would never return.
    EXPECT_FALSE(ReadWholeFile(PathFromNative(fifo), got));
    EXPECT_FALSE(ReadWholeFile(PathFromNative(dir), got));
    EXPECT_FALSE(ReadWholeFile(PathFromNative(dir + "/missing"), got));
}

// Reads with a plain stream, so the checks on disk content do not rest on ReadWholeFile(). A file
// that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AtomicFile, TempNameIsUnpredictableAndAPlantedLinkIsNotFollowed) {
    const test::TempDir tmp("atomic");
    const std::string dir = tmp.path();
    const std::string target = dir + "/registry.reg";
    const std::string victim = dir + "/victim.txt";
    {
        std::ofstream(victim) << "precious";
    }
    // Links planted under the names a temp file used to get (the target plus the process id).
    for (const std::string& guess : {target + ".tmp-" + std::to_string(getpid()), target + ".tmp"})
        ASSERT_EQ(symlink(victim.c_str(), guess.c_str()), 0);
    std::vector<std::string> temps;
    // The hook refers to the local list of names, so it has to be removed before this test
    // returns. It returns true to let each write finish.
    SetAtomicWriteHookForTest([&](const std::string& t) {
        temps.push_back(t);
        struct stat st {};
        // A regular file of our own beside the target, never something reached through a link.
        EXPECT_EQ(lstat(t.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(std::filesystem::path(t).parent_path(), std::filesystem::path(dir));
        return true;
    });
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(WriteFileAtomically(PathFromNative(target), "v" + std::to_string(i)));
    SetAtomicWriteHookForTest(nullptr);
    EXPECT_EQ(Slurp(victim), "precious");
    EXPECT_EQ(Slurp(target), "v2");
    ASSERT_EQ(temps.size(), 3u);
    EXPECT_EQ(std::set<std::string>(temps.begin(), temps.end()).size(), 3u) << "a fresh name each time";
    for (const std::string& t : temps) {
        EXPECT_EQ(t.find(std::to_string(getpid())), std::string::npos) << t;
        // symlink_status() does not follow links, so even a link leading nowhere would count as
        // left behind.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(t))) << "left behind: " << t;
    }
}

TEST(AtomicFile, SymbolicLinkTargetIsWrittenAtItsDestinationAndStaysALink) {
    const test::TempDir tmp("atomic");
    const std::string dir = tmp.path();
    ASSERT_EQ(mkdir((dir + "/real").c_str(), 0700), 0);
    struct Case {
        const char* what;
        std::string link, linkText, destination;
        bool destinationExists;
    };
    // The order matters: "link to a link" goes through rel.m3u, which the first case creates.
    // Relative link texts count from the folder of the link, so "real/list.m3u" means the one
    // inside the temporary folder.
    const Case cases[] = {
        {"relative link", dir + "/rel.m3u", "real/list.m3u", dir + "/real/list.m3u", true},
        {"absolute link", dir + "/abs.m3u", dir + "/real/abs.m3u", dir + "/real/abs.m3u", true},
        {"link to a link", dir + "/twice.m3u", "rel.m3u", dir + "/real/list.m3u", true},
        {"dangling link", dir + "/new.m3u", "real/new.m3u", dir + "/real/new.m3u", false},
    };
    for (const Case& c : cases) {
        // Fills the destination only if it is missing, so the third case finds what the first one
        // wrote. The dangling case skips this, and the write itself has to create the file.
        if (c.destinationExists && !std::filesystem::exists(c.destination)) std::ofstream(c.destination) << "old";
        ASSERT_EQ(symlink(c.linkText.c_str(), c.link.c_str()), 0) << c.what;
        ASSERT_TRUE(WriteFileAtomically(PathFromNative(c.link), std::string("new ") + c.what)) << c.what;
        struct stat st {};
        ASSERT_EQ(lstat(c.link.c_str(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.what << ": the link was replaced by a file";
        EXPECT_EQ(Slurp(c.destination), std::string("new ") + c.what) << c.what;
        std::string got;
        ASSERT_TRUE(ReadWholeFile(PathFromNative(c.link), got));
        EXPECT_EQ(got, std::string("new ") + c.what);
    }
}

TEST(AtomicFile, PermissionsAreKeptOrFollowTheUmask) {
    const test::TempDir tmp("atomic");
    const std::string dir = tmp.path();
    const std::string kept = dir + "/private.reg";
    const std::string fresh = dir + "/fresh.reg";
    {
        std::ofstream(kept) << "x";
    }
    ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
    // A fixed umask makes the result the same on every machine: a new file gets 0666 without the
    // bits of 022, which is 0644. The existing file must keep its 0600 although it is replaced.
    const mode_t old = umask(022);
    ASSERT_TRUE(WriteFileAtomically(PathFromNative(kept), "y"));
    ASSERT_TRUE(WriteFileAtomically(PathFromNative(fresh), "z"));
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(kept.c_str(), &st), 0);
    // The mask 07777 drops the file type bits from st_mode and keeps the permission bits,
    // including the set-id and sticky ones.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

}  // namespace
}  // namespace tl
