// The program as shipped: a copy of cadenzo with libtunelume-av.so beside it (found there by the
// production rule, no test switch) plays each kind of file to its end in the headless mode, into
// the WavFile device, and what it wrote is held to ffmpeg's own decode. The player's equaliser
// and effects are off by default, so the samples pass through unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/av/AvTestSupport.h"
#include "tests/shell/RunPlayer.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wav.h"

namespace tl::test {
namespace {

class AvHeadless : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        program = folder.path() + "/cadenzo";
        fs::copy_file(CADENZO_BIN, program);
        fs::copy_file(AV_PLUGIN_PATH, folder.path() + "/libtunelume-av.so");
        fs::permissions(folder.path(), fs::perms::owner_all);
    }
    RunResult Run(const std::vector<std::string>& args) {
        RunOptions o;
        o.args = {"--no-window"};
        o.args.insert(o.args.end(), args.begin(), args.end());
        o.home = home.path();
        o.binary = program;
        o.timeoutMs = 120000;
        return RunPlayer(o);
    }
    static bool Has(const RunResult& r, const std::string& line) {
        return std::find(r.lines.begin(), r.lines.end(), line) != r.lines.end();
    }
    static std::vector<int16_t> Samples(const Bytes& data) {
        std::vector<int16_t> out(data.size() / 2);
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(Le16(&data[2 * i]));
        return out;
    }

    TempDir folder{"av-program"};
    TempDir home{"av-home"};
    TempDir out{"av-out"};
    std::string program;
};

struct PlayCase {
    const char* file;
    int rate;
    int tolerance;
};

class AvHeadlessPlay : public AvHeadless, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(AvHeadlessPlay, PlaysToTheEndThroughTheEngine) {
    const PlayCase c = GetParam();
    const std::string wav = out.Path("render.wav");
    const RunResult r = Run({"--audio=wav:" + wav + ",fast", AvFixture(c.file)});
    ASSERT_FALSE(r.timedOut) << r.errors;
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(Has(r, "State: Playing"));
    EXPECT_TRUE(Has(r, "State: Stopped")) << "ended normally, not with an error";
    EXPECT_FALSE(Has(r, "State: Stopped (error)"));
    // Channels and rate as the file has them, no MPEG version or layer.
    const auto format = std::find_if(r.lines.begin(), r.lines.end(), [](const std::string& l) { return l.rfind("Format: ", 0) == 0; });
    ASSERT_NE(format, r.lines.end());
    EXPECT_EQ(format->rfind("Format: 0 0 2 " + std::to_string(c.rate) + " ", 0), 0u) << *format;

    const WavFile w = ReadWav(wav);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.rate, c.rate);
    EXPECT_EQ(w.bits, 16);
    const std::vector<int16_t> got = Samples(w.data);
    const std::vector<int16_t> ref = AvReference(c.file);
    ASSERT_EQ(got.size(), ref.size()) << c.file;
    EXPECT_LE(MaxDifference(got, 0, ref, 0, ref.size()), c.tolerance) << c.file;
}

INSTANTIATE_TEST_SUITE_P(Files, AvHeadlessPlay,
                         ::testing::Values(PlayCase{"tone.flac", 44100, 0}, PlayCase{"tone.opus", 48000, 1},
                                           PlayCase{"tone.aac", 44100, 1}, PlayCase{"tone.m4a", 44100, 1}),
                         [](const auto& info) {
                             std::string n = info.param.file;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

TEST_F(AvHeadless, AFolderBringsInTheNewFileTypesAndADamagedFileIsSkipped) {
    namespace fs = std::filesystem;
    TempDir music("av-music");
    fs::create_directories(music.Path("album"));
    fs::copy_file(AvFixture("mono.flac"), music.Path("album/1 mono.FLAC"));
    ASSERT_TRUE(WriteBytes(music.Path("album/2 broken.opus"), Bytes(5000, 0x55)));
    fs::copy_file(AvFixture("mono.flac"), music.Path("album/3 mono.flac"));
    const RunResult r = Run({"--audio=null", music.Path("album")});
    ASSERT_FALSE(r.timedOut) << r.errors;
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(Has(r, "Track 1: 1 mono")) << r.errors;
    EXPECT_TRUE(Has(r, "Track 3: 3 mono")) << r.errors;
    EXPECT_NE(r.errors.find("2 broken.opus"), std::string::npos) << r.errors;
    EXPECT_FALSE(Has(r, "Format: 0 0 0 0 0 0"));
    // Both good files played; the broken one never started (the list ends re-opening entry 1).
    EXPECT_EQ(CountPrefix(r.lines, "State: Playing"), 2u);
    EXPECT_GE(CountPrefix(r.lines, "Format: 0 0 1 22050 "), 2u);
}

}  // namespace
}  // namespace tl::test
