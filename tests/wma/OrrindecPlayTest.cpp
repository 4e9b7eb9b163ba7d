// Opening and playing WMA files made by ffmpeg through the plug-in's table, with the pipeline's
// sink a fakesink that keeps real time (TUNELUME_GST_SINK, set by the test's environment).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "tests/wma/OrrindecTestSupport.h"

namespace tl::test {
namespace {

using namespace std::chrono_literals;

struct CodecCase {
    const char* codec;
    double seconds;
    int rate;
    int channels;
};

class OrrindecOpen : public OrrindecTest, public ::testing::WithParamInterface<CodecCase> {};

// The format is the plug-in's nominal one; the duration is the file's own.
TEST_P(OrrindecOpen, ReportsTheFilesDuration) {
    const CodecCase& c = GetParam();
    const std::string file = MakeWma(std::string(c.codec) + "-" + std::to_string(c.rate) + ".wma", c.codec, c.seconds,
                                     c.rate, c.channels);
    PluginFormat format;
    ASSERT_EQ(Open(file, format), 1);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.sampleRate, 44100);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.bitrateKbps, 128);
    EXPECT_NEAR(format.durationMs, c.seconds * 1000, 150);
    EXPECT_EQ(t->seek(-1), 0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, OrrindecOpen,
                         ::testing::Values(CodecCase{"wmav1", 1.5, 44100, 2}, CodecCase{"wmav2", 2.0, 44100, 2},
                                           CodecCase{"wmav2", 2.5, 22050, 1}, CodecCase{"wmav1", 3.0, 32000, 1}),
                         [](const auto& info) {
                             return std::string(info.param.codec) + "_" + std::to_string(info.param.rate);
                         });

TEST_F(OrrindecTest, PlaysToTheEndInRealTimeAndAgainFromTheTop) {
    const std::string file = MakeWma("end.wma", "wmav2", 1.5);
    PluginFormat format;
    ASSERT_EQ(Open(file, format), 1);
    ASSERT_NEAR(format.durationMs, 1500, 150);

    const auto begin = Clock::now();
    ASSERT_EQ(t->start(), 1);
    EXPECT_EQ(DecodeUntilDone(t, 10s), 1);
    // A sink that keeps time plays the whole file before the end is reported.
    EXPECT_GT(Seconds(Clock::now() - begin), 1.2);
    EXPECT_NEAR(t->seek(-1), 1500, 200);
    // The end stays reported until the player acts on it.
    PluginWaveHeader header{};
    EXPECT_EQ(t->decode(&header), 1);

    // What the player does at the end of a playback: stop, back to the top, and later play again.
    t->stop();
    ASSERT_EQ(t->seek(0), 0);
    ASSERT_EQ(t->start(), 1);
    EXPECT_EQ(t->decode(&header), 0);
    EXPECT_TRUE(WaitFor([&] { return t->seek(-1) >= 300; }, 5s)) << t->seek(-1);
    EXPECT_LT(t->seek(-1), 1400);
    EXPECT_EQ(DecodeUntilDone(t, 10s), 1);
}

TEST_F(OrrindecTest, StartAtTheEndReportsTheEndAtOnce) {
    const std::string file = MakeWma("end.wma", "wmav2", 1.5);
    PluginFormat format;
    ASSERT_EQ(Open(file, format), 1);
    ASSERT_EQ(t->start(), 1);
    ASSERT_EQ(DecodeUntilDone(t, 10s), 1);
    t->stop();
    // Started again without going back: nothing left to play, and no endless wait.
    ASSERT_EQ(t->start(), 1);
    EXPECT_EQ(DecodeUntilDone(t, 1s), 1);
}

TEST_F(OrrindecTest, SeeksBeforeAndWhilePlaying) {
    const std::string file = MakeWma("long.wma", "wmav2", 4.0);
    PluginFormat format;
    ASSERT_EQ(Open(file, format), 1);
    ASSERT_NEAR(format.durationMs, 4000, 150);

    ASSERT_EQ(t->seek(2500), 2500);
    EXPECT_NEAR(t->seek(-1), 2500, 100);
    ASSERT_EQ(t->start(), 1);
    EXPECT_TRUE(WaitFor([&] { return t->seek(-1) >= 2800; }, 5s)) << t->seek(-1);

    // Back near the top while playing: the position follows and playback goes on from there.
    ASSERT_EQ(t->seek(300), 300);
    EXPECT_TRUE(WaitFor([&] { const int32_t p = t->seek(-1); return p >= 300 && p < 1500; }, 2s)) << t->seek(-1);
    PluginWaveHeader header{};
    EXPECT_EQ(t->decode(&header), 0);
    EXPECT_TRUE(WaitFor([&] { return t->seek(-1) >= 600; }, 5s)) << t->seek(-1);
    // From 300 ms the rest of the file takes well over a second to play.
    const auto from = Clock::now();
    EXPECT_EQ(DecodeUntilDone(t, 10s), 1);
    EXPECT_GT(Seconds(Clock::now() - from), 1.5);
}

TEST_F(OrrindecTest, StopHoldsThePositionAndStartGoesOn) {
    const std::string file = MakeWma("long.wma", "wmav2", 4.0);
    PluginFormat format;
    ASSERT_EQ(Open(file, format), 1);
    ASSERT_EQ(t->start(), 1);
    ASSERT_TRUE(WaitFor([&] { return t->seek(-1) >= 500; }, 5s));
    t->stop();
    // The pause is handed to the plug-in's thread; once it took hold the position stands still.
    int32_t held = -1;
    ASSERT_TRUE(WaitFor([&] {
        const int32_t a = t->seek(-1);
        std::this_thread::sleep_for(100ms);
        held = t->seek(-1);
        return held == a;
    }, 5s));
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(std::abs(t->seek(-1) - held), 5);
    ASSERT_EQ(t->start(), 1);
    EXPECT_TRUE(WaitFor([&] { return t->seek(-1) >= held + 200; }, 5s));
}

TEST_F(OrrindecTest, SecondFileReportsItsOwnDuration) {
    const std::string first = MakeWma("long.wma", "wmav2", 4.0);
    const std::string second = MakeWma("short.wma", "wmav1", 1.0);
    PluginFormat format;
    ASSERT_EQ(Open(first, format), 1);
    EXPECT_NEAR(format.durationMs, 4000, 150);
    ASSERT_EQ(t->start(), 1);
    ASSERT_TRUE(WaitFor([&] { return t->seek(-1) >= 300; }, 5s));

    // Opened while the first still plays, without a close in between.
    ASSERT_EQ(Open(second, format), 1);
    EXPECT_NEAR(format.durationMs, 1000, 150);
    EXPECT_LT(t->seek(-1), 100);
    ASSERT_EQ(t->start(), 1);
    const auto begin = Clock::now();
    EXPECT_EQ(DecodeUntilDone(t, 10s), 1);
    // The second file's length, not what was left of the first.
    EXPECT_LT(Seconds(Clock::now() - begin), 2.5);

    // And back to the first once more.
    ASSERT_EQ(Open(first, format), 1);
    EXPECT_NEAR(format.durationMs, 4000, 150);
}

TEST_F(OrrindecTest, OpenKeepsTheCallersPathAndItsCase) {
    // Only the exact name reaches the file: a path folded to lower case would not.
    const std::string file = MakeWma("Upper Case.WMA", "wmav2", 1.0);
    const std::u16string path = Path16(file);
    std::u16string copy = path;
    PluginFormat format{};
    ASSERT_EQ(t->open(copy.c_str(), &format), 1);
    EXPECT_EQ(copy, path);
    EXPECT_NEAR(format.durationMs, 1000, 150);
}

TEST_F(OrrindecTest, OpensNamesThatAreNotUtf8) {
    // A name with a byte that is not UTF-8 reaches the plug-in as the player's escape for it.
    const std::string made = MakeWma("plain-for-latin1.wma", "wmav2", 1.0);
    const std::string odd = ProcessTempDir().Path("caf\xe9 \xff.wma");
    ASSERT_EQ(std::rename(made.c_str(), odd.c_str()), 0);
    PluginFormat format;
    ASSERT_EQ(Open(odd, format), 1);
    EXPECT_NEAR(format.durationMs, 1000, 150);
    ASSERT_EQ(t->start(), 1);
    EXPECT_EQ(DecodeUntilDone(t, 10s), 1);
}

TEST_F(OrrindecTest, RefusesWhatItCannotPlayWithoutWaiting) {
    const std::string mp3ish = ProcessTempDir().File("refuse/a.mp3", std::string(4096, 'x'));
    const std::string folder = ProcessTempDir().Dir("refuse/folder.wma");
    const std::string missing = ProcessTempDir().Path("refuse/missing.wma");
    for (const std::string& path : {mp3ish, folder, missing}) {
        PluginFormat format;
        const auto begin = Clock::now();
        EXPECT_EQ(Open(path, format), 0) << path;
        EXPECT_LT(Seconds(Clock::now() - begin), 1.0) << path;
        EXPECT_EQ(format.durationMs, 0);
        EXPECT_EQ(format.channels, 0) << "a refused open leaves the record alone";
    }
    // Nothing is open: there is nothing to start or seek.
    EXPECT_EQ(t->start(), 0);
    EXPECT_EQ(t->seek(500), -1);
}

std::string CorruptFile(const std::string& name, const std::string& content) {
    return ProcessTempDir().File("corrupt/" + name, content);
}

std::string RandomBytes(size_t n) {
    std::mt19937 rng(1234);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(OrrindecTest, CorruptFilesFailThePlayback) {
    const std::string real = ReadFile(MakeWma("long.wma", "wmav2", 4.0));
    ASSERT_GT(real.size(), 2000u);
    struct Broken {
        const char* name;
        std::string content;
        bool saysSo;  // GStreamer reports the error (rather than stalling without a word)
    };
    const Broken files[] = {
        {"random.wma", RandomBytes(64 * 1024), true},
        {"empty.wma", "", true},
        {"text.wma", std::string(3000, 'a'), true},
        // GStreamer sometimes swallows the demuxer's error on this one and just stalls.
        {"header-only.wma", real.substr(0, 300), false},
    };
    for (const Broken& b : files) {
        SCOPED_TRACE(b.name);
        const std::string file = CorruptFile(b.name, b.content);
        PluginFormat format;
        const auto begin = Clock::now();
        ASSERT_EQ(Open(file, format), 1);
        // A reported error ends the wait for the file to open.
        if (b.saysSo) {
            EXPECT_LT(Seconds(Clock::now() - begin), 2.5);
        }
        EXPECT_EQ(format.durationMs, 0);
        EXPECT_EQ(t->seek(100), -1);
        ASSERT_EQ(t->start(), 1);
        // Either way the playback fails: it never plays on silently.
        EXPECT_EQ(DecodeUntilDone(t, 10s), -1);
        t->stop();
    }
    // A good file after the bad ones plays.
    PluginFormat format;
    ASSERT_EQ(Open(MakeWma("short.wma", "wmav1", 1.0), format), 1);
    EXPECT_NEAR(format.durationMs, 1000, 150);
    ASSERT_EQ(t->start(), 1);
    EXPECT_EQ(DecodeUntilDone(t, 10s), 1);
}

// A file whose data stops coming after its first bytes (a pipe here; a stalled network share
// for a user): the open gives up after its wait and reports no duration.
TEST_F(OrrindecTest, FileThatNeverOpensReturnsAfterTheWaitWithoutDuration) {
    const std::string real = ReadFile(MakeWma("long.wma", "wmav2", 4.0));
    const std::string fifo = ProcessTempDir().Path("stalled.wma");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        // A reader that already went away makes the write fail, not kill the test.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        const std::string head = real.substr(0, 1500);
        (void)!::write(fd, head.data(), head.size());
        // Holds the pipe open until the open gave up.
        std::this_thread::sleep_for(4s);
        ::close(fd);
    });
    PluginFormat format;
    const auto begin = Clock::now();
    const int32_t opened = Open(fifo, format);
    const double waited = Seconds(Clock::now() - begin);
    writer.join();
    EXPECT_EQ(opened, 1);
    EXPECT_GE(waited, 2.9);
    EXPECT_LT(waited, 4.0);
    EXPECT_EQ(format.durationMs, 0);
    EXPECT_EQ(t->seek(1000), -1);
    unlink(fifo.c_str());

    // The plug-in is not stuck: the next file opens at once with its duration.
    ASSERT_EQ(Open(MakeWma("short.wma", "wmav1", 1.0), format), 1);
    EXPECT_NEAR(format.durationMs, 1000, 150);
}

TEST_F(OrrindecTest, StreamTagsOfTheOpenFile) {
    const std::string file = MakeWma("tagged.wma", "wmav2", 1.0, 44100, 2,
                                     "-metadata title='Caf\xc3\xa9 \xe2\x98\x95' -metadata artist='The Artist' "
                                     "-metadata album='An Album'");
    PluginFormat format;
    ASSERT_EQ(Open(file, format), 1);
    TrackTagInfo tags{};
    EXPECT_EQ(t->getStreamTags(&tags), 1);
    EXPECT_EQ(std::u16string(tags.title), u"Caf\u00e9 \u2615");
    EXPECT_EQ(std::u16string(tags.artist), u"The Artist");
    EXPECT_EQ(std::u16string(tags.album), u"An Album");
    EXPECT_EQ(tags.comment[0], 0);

    // Tags belong to the open file: the next one has none.
    ASSERT_EQ(Open(MakeWma("short.wma", "wmav1", 1.0), format), 1);
    TrackTagInfo none{};
    EXPECT_EQ(t->getStreamTags(&none), 0);
    EXPECT_EQ(none.title[0], 0);
    EXPECT_EQ(none.artist[0], 0);
}

TEST_F(OrrindecTest, CloseForgetsTheFile) {
    PluginFormat format;
    ASSERT_EQ(Open(MakeWma("long.wma", "wmav2", 4.0), format), 1);
    ASSERT_EQ(t->start(), 1);
    ASSERT_TRUE(WaitFor([&] { return t->seek(-1) >= 200; }, 5s));
    t->stop();
    t->close();
    EXPECT_EQ(t->seek(1000), -1);
    EXPECT_EQ(t->start(), 0);
    EXPECT_TRUE(WaitFor([&] { return t->seek(-1) == 0; }, 2s));
}

TEST(OrrindecLifecycle, NothingWorksBeforeInitOrAfterShutdown) {
    DecoderPlugin* t = OrrindecTable();
    ASSERT_NE(t, nullptr);
    const std::u16string path = Path16(MakeWma("short.wma", "wmav1", 1.0));
    PluginFormat format{};
    EXPECT_EQ(t->open(path.c_str(), &format), 0);
    EXPECT_EQ(t->start(), 0);
    EXPECT_EQ(t->seek(-1), 0);
    EXPECT_EQ(t->seek(100), -1);
    t->shutdown();  // without init: nothing to do

    t->init();
    t->init();  // a second init keeps the one pipeline
    EXPECT_EQ(t->open(path.c_str(), &format), 1);
    EXPECT_NEAR(format.durationMs, 1000, 150);
    t->shutdown();
    t->shutdown();
    format = PluginFormat{};
    EXPECT_EQ(t->open(path.c_str(), &format), 0);
    EXPECT_EQ(t->start(), 0);
}

}  // namespace
}  // namespace tl::test
