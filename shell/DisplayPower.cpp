#include "shell/DisplayPower.h"

#include "platform/PowerSupply.h"

namespace tl {

namespace {
constexpr int kPowerOn = 1;
constexpr int kPowerOff = 4;
}  // namespace

DisplayPowerControl::DisplayPowerControl(DisplaySwitch& display, PowerSource& power, Clock clock)
    : display_(display), power_(power), clock_(std::move(clock)), lastActivity_(clock_()) {}

void DisplayPowerControl::NoteActivity() { lastActivity_ = clock_(); }

int DisplayPowerControl::Query() {
    const int q = display_.Query();
    if (q == kPowerOn || q == kPowerOff) lastKnown_ = q;
    // A display that cannot tell counts as on: the countdown then runs, and switching it off is
    // what fails.
    return q == kPowerOff ? kPowerOff : kPowerOn;
}

bool DisplayPowerControl::Set(int state) {
    if (!display_.Set(state == kPowerOn)) return false;
    lastKnown_ = state;
    return true;
}

bool DisplayPowerControl::AutoOffCheck(const DisplayPowerSettings& settings, bool windowActive, PlayState state) {
    const uint32_t now = clock_();
    // Cheap tests first: the power supply is read only when the rule needs it.
    const bool runs = settings.autoOffSeconds > 0 && windowActive && state == kPlaying &&
                      (!settings.onlyOnBattery || !power_.OnExternalPower()) && Query() == kPowerOn;
    if (runs) {
        // Unsigned: the tick count may wrap between two checks.
        const uint32_t idleSeconds = (now - lastActivity_) / 1000;
        if (idleSeconds < static_cast<uint32_t>(settings.autoOffSeconds)) return false;
    }
    lastActivity_ = now;
    if (!runs) return false;
    TurnOff();
    return true;
}

bool DisplayPowerControl::Watch() {
    const bool on = Query() == kPowerOn;
    const bool cameBack = on && !displayOn_;
    displayOn_ = on;
    return cameBack;
}

bool DisplayPowerControl::Toggle() {
    Set(lastKnown_ == kPowerOn ? kPowerOff : kPowerOn);
    return Watch();
}

void DisplayPowerControl::TurnOn() {
    Set(kPowerOn);
    displayOn_ = true;
}

void DisplayPowerControl::TurnOff() {
    Set(kPowerOff);
    displayOn_ = false;
}

}  // namespace tl
