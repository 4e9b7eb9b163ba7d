// The window keeps the screen awake while music plays (checked against a fake screen saver on a
// private session bus), lets go when playback pauses or stops and when the player exits, and
// runs the display's auto-off countdown from its own input and the player's state.
// GoogleTest rather than Qt Test, so ThreadSanitizer sees no watchdog thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <memory>

#include "playlist/Playlist.h"
#include "shell/window/IdleInhibitor.h"
#include "shell/window/MainWindow.h"
#include "shell/window/MprisService.h"
#include "shell/window/PlayerBridge.h"
#include "shell/window/WindowPower.h"
#include "tests/mpris/BusSupport.h"
#include "tests/mpris/FakeScreenSaver.h"
#include "tests/support/PlayerHome.h"
#include "tests/support/TestApplication.h"
#include "tests/window/WindowTestSupport.h"

namespace tl {
namespace {

// Stands in for the real display and takes 1 as on and 4 as off. The state is public so that a
// test can change it behind the back of WindowPower, as a display server would.
class FakeDisplay : public DisplaySwitch {
public:
    int Query() override { return state; }
    bool Set(bool on) override {
        state = on ? 1 : 4;
        return true;
    }
    int state = 1;
};

// Fixes the power source, so the countdown does not depend on whether the machine running the test
// is on battery.
class MainsPower : public PowerSource {
public:
    bool OnExternalPower() override { return true; }
};

// Tests create the bridge and the window as locals, so both are gone before TearDown stops the
// screen saver. The screen saver is started by the test itself, which allows cases where none is
// there at first.
class WindowPowerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bus_ = new test::PrivateBus();
        // The window finds the bus where a desktop session puts it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->Address().toUtf8());
        // Must follow the line that sets the address: Qt opens the shared session connection once
        // and keeps it, so a later change of the variable would go unnoticed.
        test::WidgetApplication("window_power_test");
        folder_ = new test::TempDir("power-music");
        // 20 s outlasts what the tests do with it, while the 400 ms track ends by itself and leads
        // into the next one.
        test::WriteToneWav(folder_->Path("long.wav"), 20000);
        test::WriteToneWav(folder_->Path("short.wav"), 400);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
        delete bus_;
        bus_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(bus_->Up()) << "dbus-daemon did not start";
        home_ = std::make_unique<test::PlayerHome>("power-home");
        saverBus_ = QStringLiteral("saver") + QString::number(++serial_);
    }
    void TearDown() override {
        // Stopping gives the name back over the connection, so it comes before the disconnect. It
        // does nothing if the test started no screen saver.
        saver_.Stop();
        QDBusConnection::disconnectFromBus(saverBus_);
    }

    bool StartSaver() { return saver_.Start(bus_->Connect(saverBus_)); }

    static QString Music(const char* name) { return QString::fromStdString(folder_->Path(name)); }

    bool WaitHeld(int n) {
        // Counts the cookies handed out and not yet returned. Waiting for 0 succeeds at once when
        // no request has arrived yet, so tests first wait until one has.
        return test::WaitFor([&] { return saver_.held.size() == n; });
    }

    static inline test::PrivateBus* bus_ = nullptr;
    static inline test::TempDir* folder_ = nullptr;
    static inline int serial_ = 0;
    std::unique_ptr<test::PlayerHome> home_;
    test::FakeScreenSaver saver_;
    QString saverBus_;
};

TEST_F(WindowPowerTest, ScreenStaysAwakeOnlyWhilePlaying) {
    ASSERT_TRUE(StartSaver());
    PlayerBridge bridge;
    bridge.LoadSettings();
    MainWindow window(bridge);
    // Gives a request made too early the time to reach the screen saver.
    test::RunFor(100);
    EXPECT_TRUE(saver_.held.isEmpty()) << "nothing plays yet";

    bridge.Start(QStringList{Music("long.wav")});
    ASSERT_TRUE(WaitHeld(1)) << "no inhibit while playing";
    EXPECT_EQ(saver_.lastApplication, QStringLiteral("Tunelume"));

    window.RunCommand(kCmdPlayPause);
    ASSERT_TRUE(test::WaitFor([&] { return bridge.State() == 2; }));
    EXPECT_TRUE(WaitHeld(0)) << "still inhibited while paused";

    window.RunCommand(kCmdPlayPause);
    EXPECT_TRUE(WaitHeld(1)) << "not inhibited again after resuming";

    window.RunCommand(kCmdStop);
    EXPECT_TRUE(WaitHeld(0)) << "still inhibited after stop";

    window.RunCommand(kCmdPlayPause);
    EXPECT_TRUE(WaitHeld(1));
    // Closing the window ends the player, and the request still held must be given back on the way
    // out.
    window.close();
    EXPECT_TRUE(bridge.Exited());
    EXPECT_TRUE(WaitHeld(0)) << "still inhibited after exit";
    // The fake counts a release even for a cookie it does not know, so equal numbers also rule out
    // a cookie returned twice.
    EXPECT_EQ(saver_.inhibits, saver_.releases);
}

TEST_F(WindowPowerTest, OneRequestLastsAcrossTrackChanges) {
    ASSERT_TRUE(StartSaver());
    PlayerBridge bridge;
    bridge.LoadSettings();
    MainWindow window(bridge);
    bridge.Start(QStringList{Music("short.wav"), Music("long.wav")});
    ASSERT_TRUE(WaitHeld(1));
    ASSERT_TRUE(test::WaitFor([&] { return bridge.CurrentIndex() == 1 && bridge.State() == 1; }));
    test::RunFor(200);
    EXPECT_EQ(saver_.held.size(), 1);
    // One held cookie could also be a second one granted after a release. The count of grants
    // shows that it is still the first.
    EXPECT_EQ(saver_.inhibits, 1) << "the request was dropped and made again between two tracks";
    window.close();
    EXPECT_TRUE(WaitHeld(0));
}

TEST_F(WindowPowerTest, QuitFromTheDesktopExitsAndReleases) {
    ASSERT_TRUE(StartSaver());
    PlayerBridge bridge;
    bridge.LoadSettings();
    MainWindow window(bridge);
    ASSERT_NE(window.Mpris(), nullptr);
    ASSERT_TRUE(window.Mpris()->Registered());
    bool closed = false;
    QObject::connect(&window, &MainWindow::closed, [&] { closed = true; });
    bridge.Start(QStringList{Music("long.wav")});
    ASSERT_TRUE(WaitHeld(1));

    QDBusConnection client = bus_->Connect(QStringLiteral("quitter") + QString::number(serial_));
    // The reply must arrive although the call ends the player. The closing is waited for on its
    // own, as it need not be finished when the reply comes.
    const QDBusMessage r = test::CallAndWait(
        client, QDBusMessage::createMethodCall(window.Mpris()->ServiceName(), QStringLiteral("/org/mpris/MediaPlayer2"),
                                               QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit")));
    EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    EXPECT_TRUE(test::WaitFor([&] { return closed; }));
    EXPECT_TRUE(bridge.Exited());
    EXPECT_TRUE(WaitHeld(0));
    QDBusConnection::disconnectFromBus(client.name());
}

TEST_F(WindowPowerTest, ScreenSaverThatComesLateOrRestartsIsAskedAgain) {
    PlayerBridge bridge;
    bridge.LoadSettings();
    MainWindow window(bridge);
    bridge.Start(QStringList{Music("long.wav")});
    ASSERT_TRUE(test::WaitFor([&] { return bridge.State() == 1; }));
    test::RunFor(200);
    // Playing alone is not enough: Held() turns true when a screen saver has granted the request.
    EXPECT_FALSE(window.Power()->Inhibitor().Held()) << "no screen saver to hold anything";

    ASSERT_TRUE(StartSaver());
    ASSERT_TRUE(WaitHeld(1)) << "a screen saver that appears later is not asked";
    // The fake holds the cookie as soon as the call reaches it, the inhibitor learns of it with
    // the reply, so this needs a wait of its own.
    EXPECT_TRUE(test::WaitFor([&] { return window.Power()->Inhibitor().Held(); }));

    saver_.Stop();
    // The cookie died with the screen saver, and the inhibitor has to notice that before a new one
    // starts.
    ASSERT_TRUE(test::WaitFor([&] { return !window.Power()->Inhibitor().Held(); }));
    // Stop gave up the name and the object but left the connection open, so connectToBus returns
    // the same one and the name is taken again on it.
    ASSERT_TRUE(saver_.Start(bus_->Connect(saverBus_)));
    EXPECT_TRUE(WaitHeld(1)) << "a restarted screen saver is not asked again";
    window.close();
    EXPECT_TRUE(WaitHeld(0));
}

TEST_F(WindowPowerTest, ReplyAfterPauseIsReleasedAtOnce) {
    ASSERT_TRUE(StartSaver());
    QDBusConnection conn = bus_->Connect(QStringLiteral("early") + QString::number(serial_));
    IdleInhibitor inhibitor(conn);
    // Wanted and unwanted again before the screen saver answered.
    inhibitor.SetWanted(true);
    // The event loop does not run between the two calls, so the reply to the first cannot have
    // been handled yet.
    inhibitor.SetWanted(false);
    // Waits for the request first; otherwise the check for 0 held would pass before anything was
    // asked.
    ASSERT_TRUE(test::WaitFor([&] { return saver_.inhibits == 1; }));
    EXPECT_TRUE(WaitHeld(0)) << "a late grant kept the screen awake";
    EXPECT_FALSE(inhibitor.Held());
    QDBusConnection::disconnectFromBus(conn.name());
}

TEST_F(WindowPowerTest, DisplayGoesOffAfterInputStopsWhilePlaying) {
    PlayerBridge bridge;
    bridge.LoadSettings();
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(test::WaitFor([&] { return window.isActiveWindow(); }));

    // The clock is a plain variable in milliseconds, so the test moves through the countdown
    // without waiting for it.
    uint32_t now = 50000;
    auto display = std::make_unique<FakeDisplay>();
    // The display is handed over to WindowPower below; this pointer stays usable as long as that
    // object lives.
    FakeDisplay* screen = display.get();
    int repaints = 0;
    WindowPower::Parts parts;
    parts.display = std::move(display);
    parts.power = std::make_unique<MainsPower>();
    parts.clock = [&] { return now; };
    parts.repaintAll = [&] { ++repaints; };
    // The connection is not connected to any bus, so no screen saver takes part here.
    WindowPower power(bridge, window, QDBusConnection(QString()), std::move(parts));

    // "DispAutoOff" 10 as the settings file would give it.
    const std::string settings = home_->Path("registry.reg");
    {
        FILE* f = std::fopen(settings.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // The number is hexadecimal: 0000000a is the 10 seconds checked below.
        std::fputs("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tunelume\\MP3]\n\"DispAutoOff\"=dword:0000000a\n\n", f);
        std::fclose(f);
    }
    bridge.LoadSettings();
    ASSERT_EQ(bridge.DispAutoOff(), 10);
    bridge.Start(QStringList{Music("long.wav")});
    ASSERT_TRUE(test::WaitFor([&] { return bridge.State() == 1; }));

    // Moves the clock in steps of 2.5 s with a check after each, and stops as soon as the display
    // is off. A step that would pass the given time is not taken, so the clock may stay short of
    // it.
    auto checkUntil = [&](uint32_t until) {
        while (now + 2500 <= until) {
            now += 2500;
            power.AutoOffCheck();
            if (screen->state == 4) return true;
        }
        return false;
    };
    // A key press in the window, 7.5 s into the countdown, starts it afresh.
    EXPECT_FALSE(checkUntil(now + 7500));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&window, &key);
    const uint32_t input = now;
    // Three steps fit, up to 7.5 s after the key; the fourth would reach 10000. Had the key not
    // restarted the countdown, the first of them would already make 10 s in all and switch the
    // display off.
    EXPECT_FALSE(checkUntil(input + 9999));
    // The next step reaches the full 10 s, and one more is allowed before the test fails.
    EXPECT_TRUE(checkUntil(input + 12500));
    EXPECT_FALSE(power.Control().DisplayOn());

    // The display server woke the display: the window repaints everything.
    screen->state = 1;
    // The state was changed from outside, so the check has to find the difference between it and
    // what WindowPower last knew.
    power.WatchDisplay();
    EXPECT_EQ(repaints, 1);

    // "Display on/off" switches it off and on again.
    EXPECT_TRUE(power.RunCommand(WindowPower::kCmdDisplayToggle));
    EXPECT_EQ(screen->state, 4);
    EXPECT_TRUE(power.RunCommand(WindowPower::kCmdDisplayToggle));
    EXPECT_EQ(screen->state, 1);
    // Switching on repaints, switching off does not: one repaint from the wake-up and one from
    // this command.
    EXPECT_EQ(repaints, 2);

    // "Turn on/off Backlight" flips the setting and the requirement with it.
    const bool before = bridge.AlwaysTurnOnBackLight();
    EXPECT_TRUE(power.RunCommand(WindowPower::kCmdBacklightToggle));
    EXPECT_NE(bridge.AlwaysTurnOnBackLight(), before);
    EXPECT_EQ(power.Control().BacklightHeld(), bridge.AlwaysTurnOnBackLight());
    // A command that is not about the display or its backlight is turned down with false.
    EXPECT_FALSE(power.RunCommand(kCmdNext));

    // Paused, the countdown does not run.
    bridge.ExecuteCommand(kCmdPlayPause);
    ASSERT_TRUE(test::WaitFor([&] { return bridge.State() == 2; }));
    // 60 s is six times the setting, and the display was left on above, so a countdown still
    // running would show.
    EXPECT_FALSE(checkUntil(now + 60000));
}

}  // namespace
}  // namespace tl
