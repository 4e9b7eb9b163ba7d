// The player core's commands that the menus add, over the real engine on the Null device: the
// sentence modes and "Always on top" in the settings, the lyrics shift on the loaded document,
// "Mark A-B" seeking a playing track back to A, and the sleep timer stopping playback.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/AudioDevice.h"
#include "platform/Text.h"
#include "shell/Commands.h"
#include "shell/PlayerCore.h"
#include "tests/settings/TempHome.h"
#include "tests/support/Wav.h"

namespace tl {
namespace {

using namespace std::chrono_literals;

WaveOutput::DeviceFactory NullDevice() {
    return [] {
        AudioDeviceChoice c;
        c.kind = AudioDeviceChoice::Null;
        return MakeAudioDevice(c);
    };
}

// 16-bit mono 8 kHz, a quiet square wave.
void WriteTrack(const std::string& path, int ms) {
    test::Bytes data;
    for (int i = 0; i < 8 * ms; ++i) test::PutU16(data, (i / 10) % 2 ? 3000 : static_cast<uint16_t>(-3000));
    test::WriteBytes(path, test::PcmWav(1, 8000, 16, data));
}

class CoreCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { core_.LoadSettings(); }
    std::string Path(const std::string& name) const { return home_.Dir() + "/" + name; }
    // Hands the core every event until the state is `want` (as a front end does).
    bool WaitForState(PlayState want) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            if (core_.State() == want) return true;
            if (auto e = core_.TakeEvent(50ms)) core_.HandleEvent(*e);
        }
        return core_.State() == want;
    }

    test::TempHome home_;
    PlayerCore core_{NullDevice()};
};

TEST_F(CoreCommandsTest, SentenceModesAndAlwaysOnTopAreSettings) {
    const std::pair<uint16_t, int> modes[] = {{kCmdOneSentence, 0}, {kCmdScrollSentence, 1}, {kCmdMultiSentence, 2}};
    for (auto [id, mode] : modes) {
        EXPECT_TRUE(core_.ExecuteCommand(id));
        EXPECT_EQ(core_.Settings().sentenceMode, mode);
    }
    ASSERT_EQ(core_.Settings().windowTopMost, 0);
    EXPECT_TRUE(core_.ExecuteCommand(kCmdAlwaysOnTop));
    EXPECT_EQ(core_.Settings().windowTopMost, 1);
    EXPECT_TRUE(core_.ExecuteCommand(kCmdAlwaysOnTop));
    EXPECT_EQ(core_.Settings().windowTopMost, 0);
}

TEST_F(CoreCommandsTest, LyricsShiftMovesTheLoadedLinesHalfASecond) {
    WriteTrack(Path("song.wav"), 200);
    test::TempHome::WriteFile(Path("song.lrc"), "[00:10.00]one\n[00:12.50]two\n");
    ASSERT_TRUE(core_.List().AddEntry(Utf8ToUtf16(Path("song.wav"))));
    ASSERT_TRUE(core_.List().OpenEntry(0));
    ASSERT_TRUE(core_.Lyrics().Loaded());

    EXPECT_TRUE(core_.ExecuteCommand(kCmdLyricsForward));
    EXPECT_DOUBLE_EQ(core_.Lyrics().CueTime(0), 9.5);
    EXPECT_DOUBLE_EQ(core_.Lyrics().CueTime(1), 12.0);
    EXPECT_TRUE(core_.ExecuteCommand(kCmdLyricsBackward));
    EXPECT_TRUE(core_.ExecuteCommand(kCmdLyricsBackward));
    EXPECT_DOUBLE_EQ(core_.Lyrics().CueTime(0), 10.5);
    // Nothing is written: the file keeps its times.
    const test::Bytes file = test::ReadBytes(Path("song.lrc"));
    EXPECT_EQ(std::string(file.begin(), file.end()), "[00:10.00]one\n[00:12.50]two\n");
}

TEST_F(CoreCommandsTest, MarkABSeeksThePlayingTrackBackToA) {
    WriteTrack(Path("long.wav"), 20000);
    ASSERT_TRUE(core_.List().AddEntry(Utf8ToUtf16(Path("long.wav"))));
    ASSERT_TRUE(core_.List().PlayEntry(0));
    ASSERT_TRUE(WaitForState(kPlaying));

    ASSERT_TRUE(core_.Seek(2000));
    EXPECT_TRUE(core_.ExecuteCommand(kCmdMarkAB));
    const int32_t a = core_.Marks().MarkA();
    EXPECT_GE(a, 2000);
    EXPECT_LT(a, 3000);
    ASSERT_TRUE(core_.Seek(9000));
    EXPECT_TRUE(core_.ExecuteCommand(kCmdMarkAB));
    EXPECT_GE(core_.Marks().MarkB(), 9000);
    // Back at A (the Null device plays on in real time from there).
    EXPECT_LT(core_.Position(), a + 2000);

    // The repeat check brings a position past B back to A.
    ASSERT_TRUE(core_.Seek(15000));
    EXPECT_TRUE(core_.Marks().Check(1));
    EXPECT_LT(core_.Position(), a + 2000);
}

TEST_F(CoreCommandsTest, SleepTimerStopsPlaybackOnceItsMinutesPass) {
    WriteTrack(Path("long.wav"), 20000);
    ASSERT_TRUE(core_.List().AddEntry(Utf8ToUtf16(Path("long.wav"))));
    core_.Settings().sleepMinutes = 2;
    ASSERT_TRUE(core_.List().PlayEntry(0));
    ASSERT_TRUE(WaitForState(kPlaying));

    const uint32_t start = 1000;
    core_.ArmSleepTimer(true, start);
    EXPECT_TRUE(core_.Settings().sleepTimerRunning);
    EXPECT_FALSE(core_.SleepTick(start + 60000));
    EXPECT_FALSE(core_.SleepTick(start + 120000));
    EXPECT_EQ(core_.State(), kPlaying);
    EXPECT_TRUE(core_.SleepTick(start + 125000));
    EXPECT_EQ(core_.State(), kStopped);
    EXPECT_FALSE(core_.SleepTimerArmed());
    EXPECT_FALSE(core_.Settings().sleepTimerRunning);
    // The track stays the current entry; playing again works.
    EXPECT_EQ(core_.List().CurrentIndex(), 0);
    EXPECT_TRUE(core_.List().PlayEntry(0));
    EXPECT_TRUE(WaitForState(kPlaying));

    // Disarmed, the ticks do nothing.
    core_.ArmSleepTimer(false, start);
    EXPECT_FALSE(core_.SleepTick(start + 10'000'000));
    EXPECT_EQ(core_.State(), kPlaying);
}

}  // namespace
}  // namespace tl
