// Keys held system-wide on a real X server of the test's own (Xvfb), pressed through XTest as a
// keyboard would: a held key reaches its callback with its modifiers, an auto-repeat is told
// apart, keys not held (or held with other modifiers) stay with the programs in front, a key
// another program holds is skipped. Without a server nothing is held and nothing fails.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <unistd.h>

#include "shell/window/GlobalKeyGrab.h"
#include "tests/support/TestApplication.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tl {
namespace {

struct Pressed {
    uint16_t key;
    uint8_t modifiers;
    bool repeat;
    bool operator==(const Pressed&) const = default;
};

class GlobalKeyGrabTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::WidgetApplication("keys_test"); }
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) GTEST_SKIP() << "no Xvfb";
        // A display number of our own, free of any other run's.
        for (int n = 70 + getpid() % 400;; ++n) {
            if (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0) continue;
            if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0) continue;
            name_ = ":" + QByteArray::number(n);
            break;
        }
        server_.start(QStringLiteral("Xvfb"), {QString::fromLatin1(name_), QStringLiteral("-nolisten"),
                                                 QStringLiteral("tcp"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("320x240x24")});
        ASSERT_TRUE(server_.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        while (!(keyboard_ = XOpenDisplay(name_.constData())) && t.elapsed() < 10000) QTest::qSleep(50);
        ASSERT_NE(keyboard_, nullptr) << "Xvfb did not come up";
    }
    void TearDown() override {
        if (keyboard_) XCloseDisplay(keyboard_);
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished(5000);
        }
    }

    std::unique_ptr<GlobalKeyGrab> Open(std::vector<Pressed>& seen) {
        auto grab = std::make_unique<GlobalKeyGrab>(name_);
        grab->onPress = [&seen](uint16_t key, uint8_t mods, bool repeat) { seen.push_back({key, mods, repeat}); };
        return grab;
    }

    // Presses (and, with release, lets go of) a key as the keyboard would, with modifiers down.
    void Key(KeySym sym, bool release = true, std::initializer_list<KeySym> modifiers = {}) {
        for (KeySym m : modifiers) XTestFakeKeyEvent(keyboard_, XKeysymToKeycode(keyboard_, m), True, 0);
        const KeyCode code = XKeysymToKeycode(keyboard_, sym);
        XTestFakeKeyEvent(keyboard_, code, True, 0);
        if (release) XTestFakeKeyEvent(keyboard_, code, False, 0);
        for (KeySym m : modifiers) XTestFakeKeyEvent(keyboard_, XKeysymToKeycode(keyboard_, m), False, 0);
        XSync(keyboard_, False);
    }

    // Lets events arrive; true when `n` presses were seen.
    static bool Await(const std::vector<Pressed>& seen, size_t n) {
        QElapsedTimer t;
        t.start();
        while (seen.size() < n && t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qSleep(5);
        }
        // A little longer, so a press too many shows too.
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QTest::qSleep(5);
        }
        return seen.size() == n;
    }

    QByteArray name_;
    QProcess server_;
    Display* keyboard_ = nullptr;
};

TEST_F(GlobalKeyGrabTest, HeldKeysReachThePlayerWithTheirModifiers) {
    std::vector<Pressed> seen;
    auto grab = Open(seen);
    ASSERT_TRUE(grab->Available());
    const std::vector<KeyClaim> claims = {{0x0D, 0}, {0x74, KeyBinding::kCtrl}, {0xB3, 0}};
    grab->Hold(claims);
    EXPECT_EQ(grab->Held(), claims);

    Key(XK_Return);
    ASSERT_TRUE(Await(seen, 1));
    EXPECT_EQ(seen.back(), (Pressed{0x0D, 0, false}));

    Key(XK_F5);   // held only with Ctrl
    Key(XK_a);    // not held at all
    Key(XK_F5, true, {XK_Control_L});
    ASSERT_TRUE(Await(seen, 2));
    EXPECT_EQ(seen.back(), (Pressed{0x74, KeyBinding::kCtrl, false}));

    // Caps Lock on does not hide a held key.
    Key(XK_Caps_Lock);
    Key(XK_Return);
    Key(XK_Caps_Lock);
    ASSERT_TRUE(Await(seen, 3));
    EXPECT_EQ(seen.back(), (Pressed{0x0D, 0, false}));

    // Held down long enough for the server's own auto-repeat: the first press is fresh, the
    // ones after it come without releases between and are told as repeats.
    Key(XK_Return, false);
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qSleep(5);
    }
    XTestFakeKeyEvent(keyboard_, XKeysymToKeycode(keyboard_, XK_Return), False, 0);
    XSync(keyboard_, False);
    Await(seen, 5);
    ASSERT_GE(seen.size(), 5u) << "the server did not repeat the held key";
    EXPECT_FALSE(seen[3].repeat);
    for (size_t i = 4; i < seen.size(); ++i) EXPECT_TRUE(seen[i].repeat) << i;
    const size_t afterRepeat = seen.size();
    Key(XK_Return);
    ASSERT_TRUE(Await(seen, afterRepeat + 1));
    EXPECT_FALSE(seen.back().repeat) << "a press after the release is fresh";

    // Let go: the keys are the other programs' again.
    grab->Hold({});
    EXPECT_TRUE(grab->Held().empty());
    const size_t before = seen.size();
    Key(XK_Return);
    EXPECT_TRUE(Await(seen, before));
}

TEST_F(GlobalKeyGrabTest, KeyAnotherProgramHoldsIsSkipped) {
    // Another client holds plain "A".
    Window root = DefaultRootWindow(keyboard_);
    XGrabKey(keyboard_, XKeysymToKeycode(keyboard_, XK_a), 0, root, False, GrabModeAsync, GrabModeAsync);
    XSync(keyboard_, False);

    std::vector<Pressed> seen;
    auto grab = Open(seen);
    ASSERT_TRUE(grab->Available());
    grab->Hold({{0x41, 0}, {0x0D, 0}});
    EXPECT_EQ(grab->Held(), (std::vector<KeyClaim>{{0x0D, 0}}));
    Key(XK_Return);
    EXPECT_TRUE(Await(seen, 1));
}

TEST(GlobalKeyGrabWithoutServerTest, HoldsNothingAndDoesNotFail) {
    // A display nobody serves.
    GlobalKeyGrab grab(QByteArrayLiteral(":4093"));
    EXPECT_FALSE(grab.Available());
    grab.Hold({{0x0D, 0}});
    EXPECT_TRUE(grab.Held().empty());
    EXPECT_EQ(KeysymForVirtualKey(0x0D), XK_Return);
    EXPECT_EQ(KeysymForVirtualKey(0x41), XK_a);
    EXPECT_EQ(KeysymForVirtualKey(0x7B), XK_F12);
    EXPECT_EQ(KeysymForVirtualKey(0xFFFF), 0u);
}

}  // namespace
}  // namespace tl
