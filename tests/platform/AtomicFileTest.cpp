#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/Text.h"

namespace tl {
namespace {

std::string TempFolder() {
    char tmpl[] = "/tmp/tl-atomic-XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? d : "/tmp";
}

TEST(AtomicFile, WriteReplacesAndReadsBack) {
    const std::string dir = TempFolder();
    const std::u16string path = PathFromNative(dir + "/a.txt");
    ASSERT_TRUE(WriteFileAtomically(path, "first"));
    ASSERT_TRUE(WriteFileAtomically(path, "second"));
    std::string got;
    ASSERT_TRUE(ReadWholeFile(path, got));
    EXPECT_EQ(got, "second");
    EXPECT_FALSE(ReadWholeFile(path, got, 3));   // over the size limit
}

TEST(AtomicFile, AbandonedWriteKeepsTheOldFile) {
    const std::string dir = TempFolder();
    const std::u16string path = PathFromNative(dir + "/b.txt");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    SetAtomicWriteHookForTest([](const std::string&) { return false; });
    EXPECT_FALSE(WriteFileAtomically(path, "new"));
    SetAtomicWriteHookForTest(nullptr);
    std::string got;
    ASSERT_TRUE(ReadWholeFile(path, got));
    EXPECT_EQ(got, "old");
}

TEST(AtomicFile, ReadingAPipeOrFolderFailsAtOnce) {
    const std::string dir = TempFolder();
    const std::string fifo = dir + "/pipe.EQF";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    // A blocking open of a pipe with no writer would never return.
    EXPECT_FALSE(ReadWholeFile(PathFromNative(fifo), got));
    EXPECT_FALSE(ReadWholeFile(PathFromNative(dir), got));
    EXPECT_FALSE(ReadWholeFile(PathFromNative(dir + "/missing"), got));
}

}  // namespace
}  // namespace tl
