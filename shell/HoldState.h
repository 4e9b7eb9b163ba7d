#pragma once
// Hold mode and its message: while hold is on the window is locked; each toggle, and each button
// the lock stops, shows "Hold on" or "Hold off" in place of the title for 1.5 s. Hold is never
// saved: every start is without it.
//
// Times are tick counts in milliseconds, given by the caller. Toolkit-free.
#include <cstdint>
#include <string>

namespace tl {

class HoldState {
public:
    static constexpr uint32_t kMessageMs = 1500;

    bool On() const { return on_; }
    // Returns the new state.
    bool Toggle() { return on_ = !on_; }

    // Shows the message from `now` (again from the start when it already shows).
    void ShowMessage(uint32_t now) {
        messageShown_ = true;
        messageAt_ = now;
    }
    void EndMessage() { messageShown_ = false; }
    bool MessageShowing(uint32_t now) const { return messageShown_ && now - messageAt_ < kMessageMs; }
    // How long the message still shows (0 when it does not).
    uint32_t RemainingMs(uint32_t now) const { return MessageShowing(now) ? kMessageMs - (now - messageAt_) : 0; }
    // "Hold on" or "Hold off" while the message shows; empty otherwise.
    std::u16string Message(uint32_t now) const {
        if (!MessageShowing(now)) return {};
        return on_ ? u"Hold on" : u"Hold off";
    }

private:
    bool on_ = false;
    bool messageShown_ = false;
    uint32_t messageAt_ = 0;
};

}  // namespace tl
