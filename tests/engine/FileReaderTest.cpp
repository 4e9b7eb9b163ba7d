// The file reader refuses anything but a regular file, and does so at once: a pipe named like a
// track (nobody writing to it) must not hold the open, nor the engine's OpenFile.
#include "engine/FileReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "EngineTestSupport.h"

namespace tl::test {
namespace {

// Runs an open on another thread; if it is still blocked after a generous wait, a writer-side
// open of the pipe releases it so the test fails instead of hanging.
template <class OpenFn>
bool OpensQuickly(const std::string& fifo, OpenFn open, bool& result) {
    auto f = std::async(std::launch::async, open);
    if (f.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        result = f.get();
        return true;
    }
    const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    result = f.get();
    if (fd >= 0) ::close(fd);
    return false;
}

TEST(FileReader, PipeNamedLikeATrackFailsAtOnce) {
    for (const char* name : {"pipe.wav", "pipe.mp3"}) {
        const std::string fifo = UniqueTempPath(name);
        ::unlink(fifo.c_str());
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        FileReader reader;
        bool opened = true;
        EXPECT_TRUE(OpensQuickly(fifo, [&] { return reader.Open(U16(fifo)); }, opened)) << name;
        EXPECT_FALSE(opened) << name;
        EXPECT_FALSE(reader.IsOpen());

        Harness h(NullFactory());
        bool engineOpened = true;
        EXPECT_TRUE(OpensQuickly(fifo, [&] { return h.Open(fifo); }, engineOpened)) << name;
        EXPECT_FALSE(engineOpened) << name;
        ::unlink(fifo.c_str());
    }
}

TEST(FileReader, FoldersAndMissingFilesAreRefusedAndRegularFilesRead) {
    FileReader reader;
    EXPECT_FALSE(reader.Open(U16(ProcessTempDir().path())));
    EXPECT_FALSE(reader.Open(U16(UniqueTempPath("absent.wav"))));
    const std::string path = UniqueTempPath("plain.bin");
    WriteBytes(path, Bytes{1, 2, 3, 4, 5});
    ASSERT_TRUE(reader.Open(U16(path)));
    // Reads block as usual once the open has checked the type.
    uint8_t buf[8] = {};
    uint32_t got = 0;
    ASSERT_TRUE(reader.Read(buf, sizeof buf, got));
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(buf[4], 5);
    EXPECT_EQ(reader.Size(), 5);
}

}  // namespace
}  // namespace tl::test
