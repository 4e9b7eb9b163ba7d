// The window's side of internet radio: while a station connects and buffers, the bridge reports
// the stream phase and the pre-buffer fill the status line shows, and the titles the station
// sends arrive as signals on the window thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <set>

#include "shell/window/PlayerBridge.h"
#include "tests/stream/ScriptServer.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PlayerHome.h"
#include "tests/support/TestApplication.h"

namespace tl {
namespace {

using test::ScriptServer;
using test::ServerConn;
using test::WaitFor;

TEST(BridgeStreamTest, PhasesFillAndTitlesReachTheWindow) {
    test::CoreApplication("window_bridge_test");
    const test::PlayerHome home("bridge-stream-home");

    const std::string mp3 = test::MpegFixtureBytes("cbr128.mp3", 2);
    const std::string body = test::WithIcyMetadata(mp3, 8192, [](int i) {
        return i == 0 ? "StreamTitle='Night Drive';StreamUrl='';" : std::string();
    });
    // Paced well below the bit rate at first, so the pre-buffer fills in steps the window can see.
    ScriptServer server([&](ServerConn& c) {
        c.Send(test::Head("ICY 200 OK", {"icy-metaint:8192", "icy-name:Test FM", "Content-Type: audio/mpeg"}));
        c.SendPaced(body, 48000);
    });

    PlayerBridge bridge;
    bridge.LoadSettings();
    std::set<int> phases;
    std::set<int> percents;
    QString heardTitle;
    QObject::connect(&bridge, &PlayerBridge::streamTitleChanged, &bridge, [&] { heardTitle = bridge.StreamTitle(); });
    QObject::connect(&bridge, &PlayerBridge::stateChanged, &bridge, [&](int state, bool) {
        if (state == 3) phases.insert(bridge.StreamPhase());
    });

    bridge.Start(QStringList{QString::fromStdString(server.Url("/live"))});
    ASSERT_TRUE(WaitFor([&] {
        if (bridge.State() == 3) {
            phases.insert(bridge.StreamPhase());
            percents.insert(bridge.StreamBufferPercent());
        }
        return bridge.State() == 1;
    }));
    // Connecting or buffering was seen before playing, with a fill between 0 and 100.
    EXPECT_TRUE(phases.count(2) || phases.count(3));
    for (int p : percents) {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 100);
    }
    EXPECT_TRUE(percents.size() > 1 || !phases.count(3)) << "the fill never moved while buffering";
    EXPECT_EQ(bridge.StreamPhase(), 4);
    ASSERT_TRUE(WaitFor([&] { return !heardTitle.isEmpty(); }));
    EXPECT_EQ(heardTitle, QStringLiteral("Night Drive"));
    bridge.ExecuteCommand(40036);   // Stop
    EXPECT_TRUE(WaitFor([&] { return bridge.State() == 0; }));
}

}  // namespace
}  // namespace tl
