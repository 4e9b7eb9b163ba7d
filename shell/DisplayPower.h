#pragma once
// The display's power while the player plays: the auto-off countdown after a time without input,
// the rule that counts only on battery, the toggle command, the watch that notices the display
// came back on (the display server turns it on by itself at the next input), and the backlight
// requirement, which Linux gives no way to hold and is therefore only remembered.
//
// Nothing here is fatal: a display that cannot be switched keeps its state, and the countdown
// simply starts again.
//
// The clock and the power source are given, so the rules can be run without waiting. User-
// interface thread only.
#include <cstdint>
#include <functional>

#include "engine/Types.h"

namespace tl {

class PowerSource;

// The display's power switch. Both operations may fail (no display server, no power control).
class DisplaySwitch {
public:
    virtual ~DisplaySwitch() = default;
    // 1 on, 4 off; 0 when the state cannot be read.
    virtual int Query() = 0;
    // False when the display could not be switched.
    virtual bool Set(bool on) = 0;
};

// The settings the rules read, as they stand at each check.
struct DisplayPowerSettings {
    int32_t autoOffSeconds = 0;   // "DispAutoOff"; 0 never
    bool onlyOnBattery = false;   // "DispEnableBattery"
};

class DisplayPowerControl {
public:
    using Clock = std::function<uint32_t()>;   // milliseconds, wrapping like the tick count

    DisplayPowerControl(DisplaySwitch& display, PowerSource& power, Clock clock);

    // A key press, a tap, a wheel turn: the countdown starts afresh.
    void NoteActivity();

    // The auto-off check, run every 2.5 s. windowActive: the player's window has the focus.
    // True when it turned the display off.
    bool AutoOffCheck(const DisplayPowerSettings& settings, bool windowActive, PlayState state);

    // The display-on watch, run every 0.5 s: true when the display has come back on since the
    // last look (the window should repaint everything).
    bool Watch();

    // "Display on/off": switches by the last state known, then looks at once.
    bool Toggle();
    void TurnOn();
    void TurnOff();

    // What the player believes of the display (the window's "display on" flag).
    bool DisplayOn() const { return displayOn_; }
    // The state of the last successful query or switch: 1 on, 4 off.
    int LastKnownState() const { return lastKnown_; }

    // The backlight requirement: held while "AlwaysTurnOnBackLight" is on. Recorded only.
    void ApplyBacklight(bool on) { backlightHeld_ = on; }
    bool BacklightHeld() const { return backlightHeld_; }

private:
    int Query();
    bool Set(int state);

    DisplaySwitch& display_;
    PowerSource& power_;
    Clock clock_;
    uint32_t lastActivity_;
    int lastKnown_ = 1;
    bool displayOn_ = true;
    bool backlightHeld_ = false;
};

}  // namespace tl
