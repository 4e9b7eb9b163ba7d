#pragma once
// The sleep timer's accounting: milliseconds elapsed since it was armed, added up at each tick
// from a tick count the caller reads (so tests choose the time). The owner runs the tick every
// kTickMs while armed and stops playback when it says the time ran out.
//
// User-interface thread only.
#include <cstdint>

namespace tl {

class SleepTimer {
public:
    static constexpr int kTickMs = 5000;

    void Arm(uint32_t now) {
        elapsed_ = 0;
        last_ = now;
    }
    void Disarm() { elapsed_ = -1; }
    bool Armed() const { return elapsed_ >= 0; }
    int64_t Elapsed() const { return elapsed_; }

    // One tick at `now` (a millisecond tick count that may wrap). True, and disarmed, once the
    // elapsed time exceeds `minutes`; false while disarmed.
    bool Tick(uint32_t now, int32_t minutes) {
        if (!Armed()) return false;
        elapsed_ += static_cast<uint32_t>(now - last_);
        last_ = now;
        if (elapsed_ <= static_cast<int64_t>(minutes) * 60000) return false;
        Disarm();
        return true;
    }

private:
    int64_t elapsed_ = -1;
    uint32_t last_ = 0;
};

}  // namespace tl
