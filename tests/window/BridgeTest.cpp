// The bridge between the player core and the window: the engine's threads post into the Qt event
// loop, and the window hears typed signals on its own thread, in order, with the core having
// acted first (a finished track moves the playlist on). Real PlayerCore on the Null device.
// GoogleTest rather than Qt Test, so ThreadSanitizer sees only our threads and the engine's (Qt
// Test adds a watchdog thread of its own whose locking it cannot see).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

#include "playlist/Playlist.h"
#include "shell/window/PlayerBridge.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PlayerHome.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"
#include "tests/window/WindowTestSupport.h"

namespace tl {
namespace {

using test::RunFor;
using test::WaitFor;

struct Heard {
    int state;
    bool error;
    int current;        // the playlist's current entry when the window heard it
    bool onUiThread;
};

class BridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::CoreApplication("window_bridge_test");
        folder_ = new test::TempDir("bridge-music");
        test::WriteToneWav(folder_->Path("a.wav"), 300);
        test::WriteToneWav(folder_->Path("b.wav"), 300);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    void SetUp() override { home_ = std::make_unique<test::PlayerHome>("bridge-home"); }

    static QString Music(const char* name) { return QString::fromStdString(folder_->Path(name)); }

    // Records the state signals as the window would see them.
    static void Watch(PlayerBridge& bridge, std::vector<Heard>& into) {
        QObject::connect(&bridge, &PlayerBridge::stateChanged, &bridge, [&bridge, &into](int state, bool error) {
            into.push_back({state, error, bridge.CurrentIndex(), QThread::currentThread() == qApp->thread()});
        });
    }

    static inline test::TempDir* folder_ = nullptr;
    std::unique_ptr<test::PlayerHome> home_;
};

TEST_F(BridgeTest, EndOfTrackMovesOnAndSignalsArriveOnTheWindowThread) {
    PlayerBridge bridge;
    bridge.LoadSettings();
    std::vector<Heard> seen;
    Watch(bridge, seen);
    bridge.Start(QStringList{QString::fromStdString(folder_->path())});
    ASSERT_EQ(bridge.Count(), 2);
    EXPECT_EQ(bridge.CurrentIndex(), 0);

    // The first track ends (Stopped without error); the core opens and plays the second, which
    // the window hears as Playing with entry 1 current.
    auto secondPlays = [&] {
        bool ended = false;
        for (const Heard& r : seen) {
            if (r.state == 0 && !r.error && r.current == 1) ended = true;
            if (ended && r.state == 1 && r.current == 1) return true;
        }
        return false;
    };
    ASSERT_TRUE(WaitFor(secondPlays)) << "the second track never played";
    for (const Heard& r : seen) EXPECT_TRUE(r.onUiThread);
    // Nothing the engine posted was lost or reordered: Preparing, then Playing of entry 0.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front().state, 3);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Heard& r) { return r.state == 1 && r.current == 0; }));

    // Past the end of the list without repeat: entry 0 is current again and nothing plays.
    EXPECT_TRUE(WaitFor([&] { return !bridge.Running() && bridge.State() == 0 && bridge.CurrentIndex() == 0; }));
}

TEST_F(BridgeTest, OrderedStopLeavesNoStaleStopped) {
    PlayerBridge bridge;
    bridge.LoadSettings();
    std::vector<Heard> seen;
    Watch(bridge, seen);
    test::TempDir local("bridge-long");
    test::WriteToneWav(local.Path("long.wav"), 5000);
    bridge.Start(QStringList{QString::fromStdString(local.Path("long.wav")), Music("a.wav")});
    ASSERT_TRUE(WaitFor([&] { return bridge.State() == 1; }));
    // The decode thread posts Stopped on its way out; the window's own Stop must drop it, or the
    // playlist would move on to the next entry.
    bridge.ExecuteCommand(kCmdStop);
    const size_t heardAtStop = seen.size();
    RunFor(600);
    for (size_t i = heardAtStop; i < seen.size(); ++i)
        EXPECT_NE(seen[i].state, 0) << "a Stopped heard after the window's own Stop";
    EXPECT_EQ(bridge.CurrentIndex(), 0);
    EXPECT_EQ(bridge.State(), 0);
    EXPECT_FALSE(bridge.Running());
}

TEST_F(BridgeTest, LevelsFollowDrawPeek) {
    PlayerBridge bridge;
    bridge.LoadSettings();
    std::vector<std::pair<int, int>> levels;
    QObject::connect(&bridge, &PlayerBridge::levels, &bridge, [&](int l, int r) { levels.emplace_back(l, r); });
    bridge.SetDrawPeek(true);
    bridge.Start(QStringList{Music("a.wav")});
    ASSERT_TRUE(WaitFor([&] { return bridge.State() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return !bridge.Running(); }));
    ASSERT_FALSE(levels.empty());
    bool loud = false;
    for (auto [l, r] : levels) {
        EXPECT_TRUE(l >= 0 && l <= 100 && r >= 0 && r <= 100);
        if (l > 10) loud = true;
    }
    EXPECT_TRUE(loud) << "a half-scale tone never showed on the meter";

    bridge.SetDrawPeek(false);
    EXPECT_FALSE(bridge.DrawPeek());
    levels.clear();
    bridge.ExecuteCommand(kCmdPlayPause, 0);
    ASSERT_TRUE(WaitFor([&] { return bridge.State() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return !bridge.Running(); }));
    // With metering off only the engine's closing reset to zero arrives.
    for (auto [l, r] : levels) {
        EXPECT_EQ(l, 0);
        EXPECT_EQ(r, 0);
    }
}

TEST_F(BridgeTest, ExitWritesDefaultPlaylistResumeValuesAndPosition) {
    // "Resume" on, so the exit records where the player was.
    home_->File("registry.reg",
                "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3]\r\n\"Resume\"=dword:00000001\r\n\r\n");
    {
        PlayerBridge bridge;
        bridge.LoadSettings();
        bridge.Start(QStringList{QString::fromStdString(folder_->path())});
        ASSERT_EQ(bridge.Count(), 2);
        bridge.ExecuteCommand(kCmdNext);
        ASSERT_EQ(bridge.CurrentIndex(), 1);
        bridge.SetWindowPosition(QPoint(31, 47));
        bridge.Exit();
        EXPECT_TRUE(bridge.Exited());
    }
    const test::Bytes playlist = test::ReadBytes(home_->Path("Cadenzo.m3u"));
    const std::string text(playlist.begin(), playlist.end());
    EXPECT_NE(text.find("a.wav"), std::string::npos) << text;
    EXPECT_NE(text.find("b.wav"), std::string::npos) << text;
    const test::Bytes reg = test::ReadBytes(home_->Path("registry.reg"));
    const std::string regText(reg.begin(), reg.end());
    EXPECT_NE(regText.find("\"Window Left\"=dword:0000001f"), std::string::npos) << regText;
    EXPECT_NE(regText.find("\"Window Top\"=dword:0000002f"), std::string::npos);
    EXPECT_NE(regText.find("\"ResumeTrack\"=dword:00000001"), std::string::npos);
}

TEST_F(BridgeTest, EventsAfterTheBridgeIsGoneReachNothing) {
    // The decode thread may post while the bridge is being destroyed; nothing must be delivered
    // to a bridge that no longer exists.
    for (int i = 0; i < 3; ++i) {
        auto bridge = std::make_unique<PlayerBridge>();
        bridge->LoadSettings();
        bridge->Start(QStringList{Music("a.wav")});
        ASSERT_TRUE(WaitFor([&] { return bridge->State() == 1; }));
        bridge.reset();
        RunFor(50);
    }
}

}  // namespace
}  // namespace tl
