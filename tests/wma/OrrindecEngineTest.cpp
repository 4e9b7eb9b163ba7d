// The WMA plug-in under the real engine and plug-in host: a folder holding liborrindec.so, WMA
// files opened, played to the end, sought, paused and stopped through the control surface.
#include <filesystem>

#include "sources/Formats.h"
#include "sources/other/PluginHost.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/wma/OrrindecTestSupport.h"

namespace tl::test {
namespace {

using namespace std::chrono_literals;

// The built-in formats and the plug-ins of a folder that holds only the WMA plug-in.
class OrrindecEngine : public ::testing::Test {
protected:
    OrrindecEngine() : folder_("wma-plugin") {
        std::filesystem::copy_file(ORRINDEC_PATH, folder_.Path("liborrindec.so"));
        table_ = BuiltInFormats();
        table_.loadPlugins = [dir = folder_.path()](DecoderClient& client) {
            return std::make_unique<PluginHost>(dir, client);
        };
        harness_ = std::make_unique<Harness>(table_, NullFactory());
    }
    PlayerEngine& engine() { return harness_->engine(); }
    Harness& harness() { return *harness_; }

private:
    TempDir folder_;
    FormatTable table_;

protected:
    std::unique_ptr<Harness> harness_;
};

TEST_F(OrrindecEngine, PlaysAWmaFileToItsEnd) {
    ASSERT_EQ(engine().GetPluginCount(), 1);
    const std::string file = MakeWma("end.wma", "wmav2", 1.5);
    ASSERT_TRUE(harness().Open(file));
    EXPECT_EQ(engine().GetSourceType(), kSourcePlugin);
    EXPECT_NEAR(static_cast<double>(engine().GetDuration()), 1500, 150);

    const auto begin = Clock::now();
    ASSERT_TRUE(engine().Play());
    ASSERT_TRUE(harness().WaitState(kPlaying));
    EXPECT_TRUE(WaitFor([&] { return engine().GetPosition() >= 300; }, 5s)) << engine().GetPosition();
    // Finished normally: Stopped without the error mark, after the file's own time.
    EXPECT_EQ(harness().WaitStopped(), 0);
    EXPECT_GT(Seconds(Clock::now() - begin), 1.2);

    // Played again from the top.
    harness().ClearLog();
    ASSERT_TRUE(engine().Play());
    ASSERT_TRUE(harness().WaitState(kPlaying));
    EXPECT_TRUE(WaitFor([&] { const int64_t p = engine().GetPosition(); return p > 0 && p < 1200; }, 5s));
    EXPECT_EQ(harness().WaitStopped(), 0);
}

TEST_F(OrrindecEngine, SeeksPausesAndStops) {
    const std::string file = MakeWma("long.wma", "wmav2", 4.0);
    ASSERT_TRUE(harness().Open(file));
    ASSERT_TRUE(engine().Play());
    ASSERT_TRUE(harness().WaitState(kPlaying));
    ASSERT_TRUE(engine().Seek(2500));
    EXPECT_TRUE(WaitFor([&] { return engine().GetPosition() >= 2600; }, 5s)) << engine().GetPosition();

    // Paused, the file does not play on: the position stands.
    engine().Pause();
    ASSERT_EQ(engine().GetState(), kPaused);
    int64_t held = -1;
    ASSERT_TRUE(WaitFor([&] {
        const int64_t a = engine().GetPosition();
        std::this_thread::sleep_for(100ms);
        held = engine().GetPosition();
        return a == held;
    }, 5s));
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(std::abs(engine().GetPosition() - held), 5);
    engine().Pause();
    EXPECT_TRUE(WaitFor([&] { return engine().GetPosition() >= held + 200; }, 5s));

    // A seek past the end is refused by the engine; one back goes through.
    EXPECT_FALSE(engine().Seek(5000));
    ASSERT_TRUE(engine().Seek(500));
    EXPECT_TRUE(WaitFor([&] { const int64_t p = engine().GetPosition(); return p >= 500 && p < 2000; }, 5s));

    engine().Stop();
    EXPECT_EQ(engine().GetState(), kStopped);
    EXPECT_EQ(engine().GetPosition(), 0);
    // Stopped and sent back to the top, a new play starts there.
    harness().ClearLog();
    ASSERT_TRUE(engine().Play());
    ASSERT_TRUE(harness().WaitState(kPlaying));
    EXPECT_TRUE(WaitFor([&] { const int64_t p = engine().GetPosition(); return p > 0 && p < 1500; }, 5s));
    engine().Stop();
}

TEST_F(OrrindecEngine, ACorruptFileFailsThePlayback) {
    const std::string file = ProcessTempDir().File("engine-corrupt.wma", std::string(20000, '\x5a'));
    ASSERT_TRUE(harness().Open(file));
    EXPECT_EQ(engine().GetDuration(), 0);
    EXPECT_FALSE(engine().Seek(100));
    ASSERT_TRUE(engine().Play());
    EXPECT_EQ(harness().WaitStopped(), 1);
}

TEST_F(OrrindecEngine, OtherFormatsAreLeftToTheBuiltInSources) {
    const std::string wav = UniqueTempPath("plain.wav");
    WriteBytes(wav, PcmWav(2, 8000, 16, Sine16(2, 8000, 800, 440)));
    ASSERT_TRUE(harness().Open(wav));
    EXPECT_NE(engine().GetSourceType(), kSourcePlugin);
    // A missing WMA file is refused by every source.
    EXPECT_FALSE(harness().Open(ProcessTempDir().Path("nowhere.wma")));
    EXPECT_TRUE(engine().IsPlayableFile(U16(MakeWma("short.wma", "wmav1", 1.0))));
}

}  // namespace
}  // namespace tl::test
