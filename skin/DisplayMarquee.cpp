#include "skin/DisplayMarquee.h"

namespace tl {

bool Marquee::Measure(int textWidth, int areaWidth, int gap) {
    textWidth_ = textWidth;
    areaWidth_ = areaWidth;
    if (textWidth + gap == cycle_) return false;
    cycle_ = textWidth + gap;
    offset_ = 0;
    ticks_ = 0;
    return true;
}

bool Marquee::Tick(bool allowed, int step) {
    if (ticks_ < 2) ++ticks_;
    // The first tick leaves the start of the text readable for a moment.
    if (ticks_ < 2 || !allowed || !Scrolls() || cycle_ <= 0) return false;
    offset_ += step;
    while (offset_ >= cycle_) offset_ -= cycle_;
    return true;
}

}  // namespace tl
