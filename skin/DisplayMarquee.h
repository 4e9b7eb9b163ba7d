#pragma once
// The scrolling of a text line too long for its area (the title and the status line each have
// one). The text runs by in a loop whose cycle is its width plus a gap; the owner's 500 ms timer
// calls Tick and repaints when the offset moved. Toolkit-free state; the owner owns the timer.
namespace tl {

class Marquee {
public:
    // Called with the text's width whenever the line is drawn. When the cycle changes (another
    // text), the scroll restarts from 0; returns true then, so the owner restarts its timer when
    // Scrolls() says so and stops it otherwise.
    bool Measure(int textWidth, int areaWidth, int gap);
    // One timer tick: from the second tick of a text on, when `allowed` and the text is wider than
    // its area, the offset advances by `step` and wraps at the cycle. True when it moved.
    bool Tick(bool allowed, int step);
    // Forget everything; the next Measure restarts.
    void Reset() { *this = Marquee(); }

    bool Scrolls() const { return areaWidth_ < textWidth_; }
    int Offset() const { return offset_; }
    int Cycle() const { return cycle_; }

private:
    int textWidth_ = 0;
    int areaWidth_ = 0;
    int cycle_ = 0;
    int offset_ = 0;
    int ticks_ = 0;
};

}  // namespace tl
