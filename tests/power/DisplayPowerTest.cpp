// The display's auto-off countdown, its toggle and watch, on a fake display and a fake clock,
// with the power supply read from a folder laid out like the kernel's.
#include <gtest/gtest.h>

#include <optional>

#include "platform/PowerSupply.h"
#include "shell/DisplayPower.h"
#include "tests/support/TempDir.h"

namespace tl {
namespace {

constexpr uint32_t kCheckMs = 2500;

// A display whose power can be switched, and that the display server may wake by itself.
class FakeDisplay : public DisplaySwitch {
public:
    int Query() override { return readable ? state : 0; }
    bool Set(bool on) override {
        ++sets;
        if (!switchable) return false;
        state = on ? 1 : 4;
        return true;
    }
    int state = 1;
    bool readable = true;
    bool switchable = true;
    int sets = 0;
};

class FixedPower : public PowerSource {
public:
    bool OnExternalPower() override {
        ++reads;
        return external;
    }
    bool external = true;
    int reads = 0;
};

// A player's timers on a fake clock: the auto-off check every 2.5 s from the start.
class Scene {
public:
    explicit Scene(PowerSource& power, uint32_t start = 1000)
        : now(start), control(display, power, [this] { return now; }), nextCheck(start + kCheckMs) {}

    // Advances the clock to t, running every check that falls due on the way; returns the time
    // of the check that turned the display off, if one did.
    std::optional<uint32_t> RunUntil(uint32_t t) {
        std::optional<uint32_t> off;
        // Compared as a difference: the tick count may wrap.
        while (static_cast<int32_t>(t - nextCheck) >= 0) {
            now = nextCheck;
            if (control.AutoOffCheck(settings, active, state) && !off) off = now;
            nextCheck += kCheckMs;
        }
        now = t;
        return off;
    }

    FakeDisplay display;
    uint32_t now;
    DisplayPowerControl control;
    DisplayPowerSettings settings{10, false};
    bool active = true;
    PlayState state = kPlaying;
    uint32_t nextCheck;
};

TEST(DisplayPowerTest, GoesOffTenToTwelveAndAHalfSecondsAfterTheLastInput) {
    FixedPower power;
    // The last tap at several phases of the 2.5 s check.
    for (uint32_t phase : {0u, 1u, 700u, 1300u, 2499u}) {
        Scene s(power);
        s.RunUntil(5000 + phase);
        s.control.NoteActivity();
        const uint32_t input = s.now;
        const std::optional<uint32_t> off = s.RunUntil(input + 30000);
        ASSERT_TRUE(off.has_value()) << "phase " << phase;
        EXPECT_GE(*off - input, 10000u) << "phase " << phase;
        EXPECT_LE(*off - input, 12500u) << "phase " << phase;
        EXPECT_EQ(s.display.state, 4);
        EXPECT_FALSE(s.control.DisplayOn());
    }
}

TEST(DisplayPowerTest, InputKeepsTheDisplayOn) {
    FixedPower power;
    Scene s(power);
    for (uint32_t t = 2000; t < 60000; t += 4000) {
        EXPECT_FALSE(s.RunUntil(t).has_value()) << "at " << t;
        s.control.NoteActivity();
    }
    EXPECT_EQ(s.display.state, 1);
}

TEST(DisplayPowerTest, PausingStopsTheCountdown) {
    FixedPower power;
    Scene s(power);
    s.control.NoteActivity();
    s.RunUntil(8500);
    s.state = kPaused;
    EXPECT_FALSE(s.RunUntil(120000).has_value());
    EXPECT_EQ(s.display.state, 1);
    // Playing again starts a fresh countdown: the time spent paused does not count.
    s.state = kPlaying;
    const uint32_t resumed = s.now;
    EXPECT_FALSE(s.RunUntil(resumed + 7400).has_value());
    const std::optional<uint32_t> off = s.RunUntil(resumed + 30000);
    ASSERT_TRUE(off.has_value());
    EXPECT_LE(*off - resumed, 12500u);
}

TEST(DisplayPowerTest, StaysOnWhenTheCountdownMustNotRun) {
    FixedPower power;
    struct Case {
        const char* what;
        int32_t autoOff;
        bool active;
        PlayState state;
    } cases[] = {
        {"auto-off never", 0, true, kPlaying},
        {"window in the background", 10, false, kPlaying},
        {"stopped", 10, true, kStopped},
        {"preparing", 10, true, kPreparing},
    };
    for (const Case& c : cases) {
        Scene s(power);
        s.settings.autoOffSeconds = c.autoOff;
        s.active = c.active;
        s.state = c.state;
        EXPECT_FALSE(s.RunUntil(300000).has_value()) << c.what;
        EXPECT_EQ(s.display.state, 1) << c.what;
    }
}

TEST(DisplayPowerTest, BatteryOnlyRuleFollowsTheMains) {
    test::TempDir root("display-power");
    root.File("AC/type", "Mains\n");
    root.File("AC/online", "1\n");
    root.File("BAT0/type", "Battery\n");
    root.File("BAT0/status", "Charging\n");
    SysfsPowerSource power(root.path());
    Scene s(power);
    s.settings.onlyOnBattery = true;
    EXPECT_FALSE(s.RunUntil(120000).has_value()) << "mains online: the display must stay on";
    EXPECT_EQ(s.display.state, 1);

    // Unplugged: the countdown runs from the moment it could first run.
    root.File("AC/online", "0\n");
    root.File("BAT0/status", "Discharging\n");
    const uint32_t unplugged = s.now;
    const std::optional<uint32_t> off = s.RunUntil(unplugged + 30000);
    ASSERT_TRUE(off.has_value());
    EXPECT_LE(*off - unplugged, 12500u + kCheckMs);
    EXPECT_EQ(s.display.state, 4);
}

TEST(DisplayPowerTest, PowerSupplyIsReadOnlyForTheBatteryRule) {
    FixedPower power;
    Scene s(power);
    s.RunUntil(20000);
    EXPECT_EQ(power.reads, 0);
    s.settings.onlyOnBattery = true;
    s.RunUntil(40000);
    EXPECT_GT(power.reads, 0);
}

TEST(DisplayPowerTest, CountdownSurvivesTheTickCountWrapping) {
    FixedPower power;
    Scene s(power, 0xFFFFF000u);
    s.control.NoteActivity();
    const uint32_t input = s.now;
    const std::optional<uint32_t> off = s.RunUntil(input + 30000);   // wraps past zero
    ASSERT_TRUE(off.has_value());
    EXPECT_GE(static_cast<uint32_t>(*off - input), 10000u);
    EXPECT_LE(static_cast<uint32_t>(*off - input), 12500u);
}

TEST(DisplayPowerTest, DisplayThatWokeByItselfIsNoticedOnce) {
    FixedPower power;
    Scene s(power);
    ASSERT_TRUE(s.RunUntil(15000).has_value());
    EXPECT_FALSE(s.control.Watch()) << "still off";
    // The display server woke the display at a key press.
    s.display.state = 1;
    EXPECT_TRUE(s.control.Watch());
    EXPECT_TRUE(s.control.DisplayOn());
    EXPECT_FALSE(s.control.Watch()) << "already seen";
    // The countdown does not run while the display is off, so it starts afresh once it is on.
    s.control.TurnOff();
    const uint32_t offAgain = s.now;
    s.RunUntil(offAgain + 20000);
    s.display.state = 1;
    const uint32_t woke = s.now;
    EXPECT_FALSE(s.RunUntil(woke + 7400).has_value());
}

TEST(DisplayPowerTest, ToggleSwitchesByTheLastKnownState) {
    FixedPower power;
    Scene s(power);
    EXPECT_FALSE(s.control.Toggle());
    EXPECT_EQ(s.display.state, 4);
    EXPECT_FALSE(s.control.DisplayOn());
    EXPECT_TRUE(s.control.Toggle()) << "coming back on asks for a repaint";
    EXPECT_EQ(s.display.state, 1);
    EXPECT_TRUE(s.control.DisplayOn());
}

TEST(DisplayPowerTest, DisplayWithoutPowerControlIsNeverFatal) {
    FixedPower power;
    Scene s(power);
    s.display.switchable = false;
    s.display.readable = false;
    // The countdown runs and the switch fails: the state known stays, nothing breaks.
    ASSERT_TRUE(s.RunUntil(15000).has_value());
    EXPECT_EQ(s.control.LastKnownState(), 1);
    // The watch takes the unreadable display for on, so the window is repainted once.
    EXPECT_TRUE(s.control.Watch());
    s.control.Toggle();
    s.control.Toggle();
    EXPECT_EQ(s.control.LastKnownState(), 1);
    EXPECT_GT(s.display.sets, 1);
}

}  // namespace
}  // namespace tl
