// The key map driving a real main window (Null device, a home folder of the test's own): hold
// mode blocks the basic buttons and shows its message for 1.5 s, a button bound to the hold
// command ends it, a remote key bound to Play/Pause still plays, a burst of queued presses gives
// one command, and what is held system-wide behind another program (through a recording
// grabber).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QTest>
#include <QWidget>
#include <memory>

#include "playlist/Playlist.h"
#include "settings/MainSettings.h"
#include "shell/Commands.h"
#include "shell/window/GlobalKeyGrab.h"
#include "shell/window/KeyInput.h"
#include "shell/window/MainWindow.h"
#include "shell/window/PlayerBridge.h"
#include "shell/window/WindowPower.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"
#include "tests/support/BridgeRig.h"
#include "tests/window/WindowTestSupport.h"

namespace tl {
namespace {

constexpr uint8_t kA = KeyBinding::kAlways;

using test::WaitFor;

void Settle() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

// Records what the key input holds system-wide, and presses keys as the X server would.
class RecordingGrabber : public KeyGrabber {
public:
    void Hold(const std::vector<KeyClaim>& claims) override {
        held = claims;
        ++holds;
    }
    std::vector<KeyClaim> Held() const override { return held; }
    std::vector<KeyClaim> held;
    int holds = 0;
};

class KeyTestBase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // No desktop services: the window's bus parts stay quiet.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        test::WidgetApplication("keys_test");
    }
    void SetUp() override { rig_ = std::make_unique<test::BridgeRig>("keys"); }
    void TearDown() override { rig_.reset(); }

    void Bind(std::vector<KeyBinding> bindings) { rig_->bridge->Settings().keyMap.Assign(std::move(bindings)); }

    // Three long tracks in a folder of the home.
    QString Tracks() {
        const std::string dir = rig_->home.Dir("music");
        for (const char* n : {"/a.wav", "/b.wav", "/c.wav"}) test::WriteToneWav(dir + n, 20000);
        return QString::fromStdString(dir);
    }

    std::unique_ptr<test::BridgeRig> rig_;
};

class KeyWindowTest : public KeyTestBase {
protected:
    void OpenWindow() {
        window_ = std::make_unique<MainWindow>(*rig_->bridge);
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        pane_ = qobject_cast<QListView*>(window_->PlaylistPaneWidget());
        ASSERT_NE(pane_, nullptr);
    }
    void TearDown() override {
        window_.reset();
        KeyTestBase::TearDown();
    }
    // Where a real press goes: the focused widget, or the window when nothing has the focus
    // (a locked window has none).
    QWidget* Target() const {
        QWidget* f = window_->focusWidget();
        return f ? f : window_.get();
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(Target(), key, mods);
        Settle();
    }
    void SelectRow(int row) { pane_->setCurrentIndex(pane_->model()->index(row, 0)); }
    int Row() const { return pane_->currentIndex().row(); }

    std::unique_ptr<MainWindow> window_;
    QListView* pane_ = nullptr;
};

TEST_F(KeyWindowTest, HoldBlocksUpAndShowsHoldOnForOneAndAHalfSeconds) {
    // Up bound to Next, a command a lock would let pass: a basic button still only shows the
    // message.
    Bind({{kA, 0x26, kCmdNext}, {kA, 0x74, 40092}});
    OpenWindow();
    rig_->bridge->Start(QStringList{Tracks()});
    ASSERT_TRUE(WaitFor([&] { return rig_->bridge->State() == 1; }));
    SelectRow(1);

    Press(Qt::Key_F5);
    ASSERT_TRUE(window_->Keys()->Hold());
    EXPECT_FALSE(window_->isEnabled()) << "the window is locked";
    QElapsedTimer shown;
    shown.start();
    Press(Qt::Key_Up);
    EXPECT_EQ(window_->Keys()->HoldMessage(), QStringLiteral("Hold on"));
    EXPECT_EQ(rig_->bridge->CurrentIndex(), 0) << "Up ran its command through the lock";
    EXPECT_EQ(Row(), 1) << "Up reached the list";
    // Unbound Down: also nothing but the message.
    Press(Qt::Key_Down);
    EXPECT_EQ(Row(), 1);
    EXPECT_EQ(window_->Keys()->HoldMessage(), QStringLiteral("Hold on"));

    // The message goes by itself, not before its 1.5 s (counted from before the last press).
    ASSERT_TRUE(WaitFor([&] { return window_->Keys()->HoldMessage().isEmpty(); }, 10000));
    EXPECT_GE(shown.elapsed(), 1500);
    EXPECT_EQ(rig_->bridge->CurrentIndex(), 0);
}

TEST_F(KeyWindowTest, KeyBoundToHoldEndsIt) {
    struct Case {
        Qt::Key key;
        uint16_t vk;
    } cases[] = {{Qt::Key_F5, 0x74}, {Qt::Key_Return, 0x0D}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        Bind({{kA, c.vk, 40092}});
        OpenWindow();
        pane_->setFocus();
        QWidget* focused = window_->focusWidget();
        Press(c.key);
        ASSERT_TRUE(window_->Keys()->Hold());
        EXPECT_EQ(window_->Keys()->HoldMessage(), QStringLiteral("Hold on"));
        Press(c.key);
        EXPECT_FALSE(window_->Keys()->Hold()) << "the bound key did not end hold";
        EXPECT_TRUE(window_->isEnabled());
        EXPECT_EQ(window_->Keys()->HoldMessage(), QStringLiteral("Hold off"));
        EXPECT_EQ(window_->focusWidget(), focused) << "the focus did not come back after the lock";
        window_.reset();
    }
}

TEST_F(KeyWindowTest, RemoteKeyBoundToPlayPauseStillPlaysInHold) {
    // Remote1 (an application key the desktop sends as Launch A) and the media play key.
    Bind({{kA, 0xCA, kCmdPlayPause}, {kA, 0xB3, kCmdPlayPause}});
    OpenWindow();
    rig_->bridge->Start(QStringList{Tracks()});
    ASSERT_TRUE(WaitFor([&] { return rig_->bridge->State() == 1; }));
    window_->RunCommand(40092);
    ASSERT_TRUE(window_->Keys()->Hold());

    Press(Qt::Key_LaunchA);
    EXPECT_TRUE(WaitFor([&] { return rig_->bridge->State() == 2; })) << "the remote key did not pause";
    Press(Qt::Key_LaunchA);
    EXPECT_TRUE(WaitFor([&] { return rig_->bridge->State() == 1; })) << "the remote key did not play";
    Press(Qt::Key_MediaPlay);
    EXPECT_TRUE(WaitFor([&] { return rig_->bridge->State() == 2; })) << "the media key did not pause";
    EXPECT_TRUE(window_->Keys()->Hold());
}

TEST_F(KeyWindowTest, BurstOfQueuedPressesGivesOneCommand) {
    Bind({{kA, 0x75, kCmdVolumeDown}});
    OpenWindow();
    rig_->bridge->SetVolume(0x80008000u);
    Settle();
    const quint32 start = rig_->bridge->Volume();

    // Five presses queue up before the window gets to them.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::postEvent(Target(), new QKeyEvent(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier));
        QCoreApplication::postEvent(Target(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_F6, Qt::NoModifier));
    }
    Settle();
    Settle();
    EXPECT_EQ(rig_->bridge->Volume(), StepVolume(start, false)) << "more than one step for one burst";

    // Holding the key down: one press, then auto-repeats handled one by one.
    const quint32 before = rig_->bridge->Volume();
    QTest::keyPress(Target(), Qt::Key_F6);
    Settle();
    for (int i = 0; i < 4; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(Target(), &repeat);
        Settle();
    }
    QTest::keyRelease(Target(), Qt::Key_F6);
    Settle();
    EXPECT_EQ(rig_->bridge->Volume(), StepVolume(before, false)) << "auto-repeat ran the command again";

    // Separate presses are separate commands.
    Press(Qt::Key_F6);
    EXPECT_EQ(rig_->bridge->Volume(), StepVolume(StepVolume(before, false), false));
}

TEST_F(KeyWindowTest, ClaimedKeysDoNotReachTheListOthersDo) {
    // Shift+F8 bound; plain F8 and Down are the list's. Ctrl+Z stays the accelerator.
    Bind({{kA | KeyBinding::kShift, 0x77, kCmdVolumeUp}, {kA, 0x26, kCmdVolumeDown}});
    OpenWindow();
    const QString tracks = Tracks();
    rig_->bridge->List().AddFolder(tracks.toStdU16String());
    Settle();
    ASSERT_EQ(rig_->bridge->Count(), 3);
    rig_->bridge->SetVolume(0x80008000u);
    SelectRow(1);
    pane_->setFocus();

    Press(Qt::Key_Down);
    EXPECT_EQ(Row(), 2) << "an unbound key did not reach the list";
    const quint32 start = rig_->bridge->Volume();
    Press(Qt::Key_Up);
    EXPECT_EQ(Row(), 2) << "a bound key reached the list";
    EXPECT_EQ(rig_->bridge->Volume(), StepVolume(start, false));
    Press(Qt::Key_F8);
    EXPECT_EQ(rig_->bridge->Volume(), StepVolume(start, false)) << "plain F8 is not the Shift+F8 binding";
    Press(Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(rig_->bridge->Volume(), StepVolume(StepVolume(start, false), true));

    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return rig_->bridge->State() == 1; })) << "the Play/Pause accelerator was lost";
}

TEST_F(KeyWindowTest, HoldAndDisplayTogglesBoth) {
    OpenWindow();
    DisplayPowerControl& display = window_->Power()->Control();
    ASSERT_TRUE(display.DisplayOn());
    window_->RunCommand(40096);
    EXPECT_TRUE(window_->Keys()->Hold());
    EXPECT_FALSE(display.DisplayOn()) << "hold on turns the display off";
    EXPECT_EQ(window_->Keys()->HoldMessage(), QStringLiteral("Hold on"));
    window_->RunCommand(40096);
    EXPECT_FALSE(window_->Keys()->Hold());
    EXPECT_TRUE(display.DisplayOn()) << "hold off turns it on";
    EXPECT_TRUE(window_->isEnabled());
}

TEST_F(KeyWindowTest, DisplayShowsTheHoldMessageInItsTitleLine) {
    OpenWindow();
    QWidget* display = window_->Display();
    Settle();
    const QImage before = display->grab().toImage();
    window_->RunCommand(40092);
    Settle();
    ASSERT_FALSE(window_->Keys()->HoldMessage().isEmpty());
    const QImage shown = display->grab().toImage();
    EXPECT_NE(shown, before) << "the display did not draw the hold message";
    ASSERT_TRUE(WaitFor([&] { return window_->Keys()->HoldMessage().isEmpty(); }));
    Settle();
    EXPECT_EQ(display->grab().toImage(), before) << "the message stayed on the display";
}

// The key input on a plain window with a recording grabber: what it holds system-wide when the
// player goes behind another program, and what a held key does from there.
class KeyInputTest : public KeyTestBase {
protected:
    void Build() {
        window_ = std::make_unique<QWidget>();
        window_->show();
        window_->activateWindow();
        // The activation arrives later; taken now, it cannot undo a background set by the test.
        WaitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 2000);
        Settle();
        KeyInput::Hooks hooks;
        hooks.runCommand = [this](int id) { commands.push_back(id); };
        hooks.bringForward = [this] { ++broughtForward; };
        hooks.setDisplay = [this](bool on) { display.push_back(on); };
        auto grabber = std::make_unique<RecordingGrabber>();
        grabber_ = grabber.get();
        hooks.grabber = std::move(grabber);
        keys_ = std::make_unique<KeyInput>(*rig_->bridge, *window_, std::move(hooks));
    }
    void TearDown() override {
        keys_.reset();
        window_.reset();
        KeyTestBase::TearDown();
    }
    void PressHeld(uint16_t key, bool repeat = false) {
        grabber_->onPress(key, 0, repeat);
        Settle();
    }

    std::unique_ptr<QWidget> window_;
    std::unique_ptr<KeyInput> keys_;
    RecordingGrabber* grabber_ = nullptr;
    std::vector<int> commands;
    std::vector<bool> display;
    int broughtForward = 0;
};

TEST_F(KeyInputTest, BoundKeyWakesTheDisplayWhenAskedTo) {
    Bind({{kA, 0x76, kCmdVolumeUp}, {kA, 0x74, 100}});
    rig_->bridge->Settings().dispAutoOn = 1;
    Build();
    auto press = [&](Qt::Key key) {
        QTest::keyClick(window_.get(), key);
        Settle();
    };
    press(Qt::Key_F7);
    EXPECT_EQ(display, std::vector<bool>{true}) << "a bound button did not turn the display on";
    EXPECT_EQ(commands, std::vector<int>{kCmdVolumeUp});
    press(Qt::Key_F1);
    press(Qt::Key_F5);
    EXPECT_EQ(display, std::vector<bool>{true}) << "an unbound key or the display switch woke the display";
    EXPECT_EQ(commands, (std::vector<int>{kCmdVolumeUp, 100}));

    rig_->bridge->Settings().dispAutoOn = 0;
    press(Qt::Key_F7);
    EXPECT_EQ(display, std::vector<bool>{true}) << "woke the display with \"DispAutoOn\" off";
}

TEST_F(KeyInputTest, ReleaseKeyMapLeavesOnlyShowHideHeld) {
    Bind({{kA, 0x0D, kCmdPlayPause}, {kA, 0x74, 40034}, {kA, 0xCA, kCmdNext}});
    Build();
    keys_->SetBackground(true);
    EXPECT_EQ(keys_->HeldKeys(), (std::vector<KeyClaim>{{0x74, 0}}));
    PressHeld(0x74);
    EXPECT_EQ(broughtForward, 1) << "Show/Hide from behind did not bring the player back";
    EXPECT_TRUE(commands.empty()) << "Show/Hide from behind hid the player";

    keys_->SetBackground(false);
    EXPECT_TRUE(keys_->HeldKeys().empty()) << "in front nothing is held system-wide";
    PressHeld(0x74);
    EXPECT_EQ(commands, std::vector<int>{40034});
}

TEST_F(KeyInputTest, WithoutReleaseKeyMapEveryButtonStaysHeld) {
    Bind({{kA, 0x0D, kCmdPlayPause}, {kA | KeyBinding::kCtrl, 0xCA, kCmdNext}});
    rig_->bridge->Settings().releaseKeyMap = 0;
    Build();
    keys_->SetBackground(true);
    EXPECT_EQ(keys_->HeldKeys(), (std::vector<KeyClaim>{{0x0D, 0}, {0xCA, KeyBinding::kCtrl}}));
    PressHeld(0xCA);
    PressHeld(0xCA, true);
    PressHeld(0x0D);
    EXPECT_EQ(commands, (std::vector<int>{kCmdNext, kCmdPlayPause})) << "auto-repeat ran again";

    // Hold on: the basic button is given back, the others stay held.
    ASSERT_TRUE(keys_->RunCommand(40092));
    EXPECT_EQ(broughtForward, 1) << "hold from behind brings the window forward";
    keys_->SetBackground(true);
    EXPECT_EQ(keys_->HeldKeys(), (std::vector<KeyClaim>{{0xCA, KeyBinding::kCtrl}}));
    commands.clear();
    PressHeld(0xCA);
    EXPECT_EQ(commands, std::vector<int>{kCmdNext});
}

}  // namespace
}  // namespace tl
