/*
 * The constructor computes every rectangle once from the screen metrics, and the query methods
 * then only read them. They turn taps into buttons, positions and volumes, and turn positions and
 * volumes back into pixels, with integer arithmetic that rounds down and clamps to the bar or
 * slider.
 */
#include "skin/DisplayLayout.h"

#include <algorithm>

namespace tl {

DisplayLayout::DisplayLayout(const ScreenMetrics& m, bool hasSlider) : screen(m) {
    auto x = [&m](int v) { return m.Sx(v); };
    auto y = [&m](int v) { return m.Sy(v); };
    const int sw = m.width;
    const int sh = m.height;
    const int bars = 2 * y(26);  // the two bars a handheld screen had above and below the window

    window = QRect(0, 0, sw, sh - bars);
    panel = QRect(x(5), y(5), sw - x(9), sh - y(32) - bars);

    const int digitsTop = 2 * y(5);
    for (int i = 0; i < 3; ++i) trackDigits[i] = QPoint(x(8 * i) + 2 * x(5), digitsTop);
    // Wide enough for all three digit cells, so a repaint never leaves part of the last one behind.
    trackNumber = QRect(2 * x(5), digitsTop, 3 * x(8), y(15));

    const int timeLeft = x(38) + x(5);
    // The digit after the colon starts only 4 after it (59, then 63), half the usual step of 8.
    timeCells = {QPoint(timeLeft, digitsTop), QPoint(timeLeft + x(8), digitsTop),
                 QPoint(timeLeft + x(16), digitsTop), QPoint(x(38) + x(20) + x(5), digitsTop),
                 QPoint(x(38) + x(28) + x(5), digitsTop)};
    time = QRect(timeLeft, digitsTop, x(45), y(15));

    repeatIcon = QPoint(timeLeft + x(48), digitsTop);
    shuffleIcon = QPoint(repeatIcon.x(), 2 * (y(5) + y(4)));
    playOptions = QRect(repeatIcon, QSize(x(10), y(15)));

    const int meterLeft = x(96) + x(5);
    peakMeter = QRect(meterLeft, digitsTop, x(120), 3 * y(5) - 2 * y(5));
    peakLeft = QRect(meterLeft, digitsTop, x(120), y(2));
    peakRight = QRect(meterLeft, digitsTop + y(3), x(120), y(2));

    formatLine = QRect(meterLeft, y(5) + y(12), x(120), y(9));
    formatInk = formatLine.adjusted(0, -y(2), 0, y(2));

    const int textLeft = x(20) + x(9) + x(5);
    const int textWidth = sw - x(20) - 2 * x(9) - x(5) - x(5);
    title = QRect(textLeft, y(20) + y(5) + y(3), textWidth, y(15));
    status = QRect(textLeft, y(20) + y(15) + y(5) + y(3) + y(1), textWidth, y(15));
    volumeBar = QRect(x(80) + x(5) + x(9) + x(20), title.top(), x(125), title.height());
    // The volume bar ends at 239, past the title's end at 226, so repainting the title alone would
    // leave part of the bar behind.
    titleArea = title.united(volumeBar);

    const int statusX = x(5) + y(5);
    statusArea = QRect(statusX, title.top(), x(9), title.height());
    statusIcon = QPoint(statusX, title.top() + title.height() - y(9) - y(2));

    seekBar = QRect(x(5) + x(1), y(20) + 2 * y(5) + y(15) + y(3), sw - x(2) - x(9), y(4));
    // The band runs from the title's top to 20 + 10 + 32 + 14 = 76, giving the 4-pixel bar a much
    // taller tap target.
    const int bandBottom = y(20) + 2 * y(5) + 8 * y(4) + y(14);
    seekBand = QRect(seekBar.left(), title.top(), seekBar.width(), bandBottom - title.top());

    // The marks' vertical numbers follow the horizontal DPI, as the mark picture's cells do.
    markTop = 3 * x(5) + x(20) + x(15) + x(3);
    markWidth = x(3);
    markHeight = x(5);

    const int rowTop = sh - y(23) - bars;
    for (int i = 0; i < kDisplayButtonCount; ++i) buttons[i] = QRect(x(5) + i * x(25), rowTop, x(25), y(20));
    buttonRow = QRect(x(5), rowTop, kDisplayButtonCount * x(25), y(20));

    // Without the strips both values stay zero, which VolumeAt detects as no travel and answers
    // with 0.
    if (hasSlider) {
        volumeSlider = QRect(kDisplayButtonCount * x(25) + x(5) + x(2), rowTop, x(51), y(20));
        knobWidth = x(10);
    }
}

int DisplayLayout::ButtonAt(QPoint p) const {
    // Must precede the division: in a default-constructed layout the row is empty and the cell
    // width is 0.
    if (!buttonRow.contains(p)) return -1;
    const int cell = buttons[0].width();
    return std::min((p.x() - buttonRow.left()) / cell, kDisplayButtonCount - 1);
}

QRect DisplayLayout::MarkBox(int64_t markMs, int64_t durationMs) const {
    int left = seekBar.left();
    if (durationMs > 0) {
        // For 60000 of 240000 ms on a 229-wide bar the fill is 57; less half a mark (336 / 192 =
        // 1), the box starts at 6 + 57 - 1 = 62. With no duration it stays at the bar's left edge.
        const int fill = static_cast<int>(std::min<int64_t>(std::max<int64_t>(markMs, 0) * seekBar.width() / durationMs,
                                                            seekBar.width()));
        left += fill - (3 * screen.dpiX + 48) / 192;
    }
    return QRect(left, markTop, markWidth, markHeight);
}

int DisplayLayout::SeekFill(int64_t positionMs, int64_t durationMs) const {
    if (positionMs <= 0 || durationMs <= 0) return 0;
    // Multiplied before dividing, in 64 bits, to keep precision; a position past the duration
    // fills the bar and no more.
    return static_cast<int>(std::min<int64_t>(positionMs * seekBar.width() / durationMs, seekBar.width()));
}

int64_t DisplayLayout::SeekTarget(int x, int64_t durationMs) const {
    if (seekBar.width() <= 0 || durationMs <= 0) return 0;
    // Measured from the bar's own left edge, so the bar's first pixel is the track's start.
    const int64_t into = std::clamp(x - seekBar.left(), 0, seekBar.width() - 1);
    return into * durationMs / seekBar.width();
}

uint16_t DisplayLayout::VolumeAt(int x) const {
    const int travel = volumeSlider.width() - knobWidth;
    if (travel <= 0) return 0;
    // Half the knob is subtracted so that its centre follows the finger. At x = 207: (207 - 5 -
    // 182) * 100 / 41 = 48 percent, which becomes 31456.
    const int percent = std::clamp((x - knobWidth / 2 - volumeSlider.left()) * 100 / travel, 0, 100);
    return static_cast<uint16_t>(percent * 65535 / 100);
}

int DisplayLayout::KnobX(int percent) const {
    // Reverses VolumeAt up to rounding: 48 percent gives 182 + 41 * 48 / 100 = 201, a knob centred
    // at 206 for the tap at 207.
    return volumeSlider.left() + (volumeSlider.width() - knobWidth) * std::clamp(percent, 0, 100) / 100;
}

}  // namespace tl
