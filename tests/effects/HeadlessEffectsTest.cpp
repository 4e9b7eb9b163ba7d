// The effects reach the engine from the settings file when the player runs without a window.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "effects/DelayEffect.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wav.h"

namespace tl {
namespace {

using test::ReadWav;
using test::WavFile;

// Runs the real player program on a one-second stereo file and compares its recording with the
// input. Each test gets its own home directory, so settings come only from what WriteRegistry puts
// there.
class HeadlessEffects : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory must exist before WriteRegistry opens its file, since an ofstream doesn't
        // create directories.
        std::filesystem::create_directory(dir_ + "/home");
        in_.channels = 2;
        in_.rate = 22050;
        in_.bits = 16;
        std::mt19937 rng(11);
        std::normal_distribution<double> noise(0.0, 2000.0);
        for (int i = 0; i < 22050; ++i)
            for (int c = 0; c < 2; ++c) {
                const double v = std::clamp(12000 * std::sin(2 * M_PI * (220 + 110 * c) * i / 22050.0) + noise(rng),
                                            -32768.0, 32767.0);
                test::PutU16(in_.data, static_cast<uint16_t>(static_cast<int16_t>(v)));
            }
        ASSERT_TRUE(test::WriteWav(dir_ + "/in.wav", in_));
    }

    // values holds complete lines in registry text form, each ended by a newline; they are placed
    // under the single key written here.
    void WriteRegistry(const std::string& values) {
        std::ofstream f(dir_ + "/home/registry.reg", std::ios::binary);
        f << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3]\n" << values << "\n";
    }

    // Runs the player without a window into a fast WAV recording; returns its exit status.
    int Play(const std::string& out) {
        // The variable before the command applies to this one process only. Single quotes let the
        // paths contain spaces but not single quotes. CADENZO_BIN is a string literal joined in at
        // compile time.
        const std::string cmd = "TUNELUME_HOME='" + dir_ + "/home' '" CADENZO_BIN "' --no-window '--audio=wav:" + out +
                                ",fast' '" + dir_ + "/in.wav' > '" + dir_ + "/stdout.txt' 2> '" + dir_ + "/stderr.txt'";
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code. Death by a signal is reported as
        // 128 plus its number, for instance 139 for signal 11, so it can't be taken for success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    const test::TempDir tmp_{"headless-fx"};
    const std::string dir_ = tmp_.path();
    WavFile in_;
};

TEST_F(HeadlessEffects, NoSettingsLeaveTheSoundAlone) {
    const std::string out = dir_ + "/plain.wav";
    EXPECT_EQ(Play(out), 0);
    const auto w = ReadWav(out);
    ASSERT_TRUE(w.ok);
    EXPECT_TRUE(w.data == in_.data);
}

TEST_F(HeadlessEffects, EchoFromTheRegistryFileIsHeard) {
    // dword values are hexadecimal: 64 is a delay of 100 ms and 32 a rate of 50 percent, the
    // numbers given to the DelayEffect below.
    WriteRegistry("\"EchoEnable\"=dword:00000001\n\"EchoDelay\"=dword:00000064\n\"EchoRate\"=dword:00000032\n");
    const std::string out = dir_ + "/echo.wav";
    EXPECT_EQ(Play(out), 0);
    const auto w = ReadWav(out);
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.data.size(), in_.data.size());

    DelayEffect echo(DelayEffect::kEcho);
    echo.Set(EffectParams{1, 100, 50});
    echo.Prepare(2, 22050);
    // Process works in place, so it gets a copy and in_ stays intact for the comparison.
    auto expected = in_.data;
    echo.Process(16, expected.data(), static_cast<uint32_t>(expected.size()));
    EXPECT_TRUE(w.data != in_.data);
    EXPECT_TRUE(w.data == expected);
}

}  // namespace
}  // namespace tl
