#pragma once
// Where every element of the player display sits, and which taps land where, computed from the
// screen by the scale rule (x values with the horizontal DPI, y values with the vertical one).
// The one place for the display's pixel numbers: painting and hit-testing both read them here.
// The numbers in comments are those of a 240 x 320 screen at 96 DPI.
#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>

#include "skin/ScreenMetrics.h"

namespace tl {

constexpr int kDisplayButtonCount = 7;
// Open File, Play/Pause, Stop, Previous, Rew, FF, Next.
constexpr std::array<uint16_t, kDisplayButtonCount> kDisplayButtonCommands = {40018, 40027, 40036, 40037,
                                                                             40074, 40075, 40038};

struct DisplayLayout {
    DisplayLayout() = default;
    // `hasSlider`: the skin has both slider strips; without them the slider is all zero.
    DisplayLayout(const ScreenMetrics& screen, bool hasSlider);

    ScreenMetrics screen;

    QRect window;                          // 0, 0, 240, 268
    QRect panel;                           // 5, 5, 231, 236
    std::array<QPoint, 3> trackDigits{};   // 10 / 18 / 26, 10
    QRect trackNumber;                     // 10, 10, 20, 15
    std::array<QPoint, 5> timeCells{};     // 43, 51, colon 59, 63, 71; y 10
    QRect time;                            // 43, 10, 45, 15 (also the tap area)
    QPoint repeatIcon;                     // 91, 10
    QPoint shuffleIcon;                    // 91, 18
    QRect playOptions;                     // 91, 10, 10, 15
    QRect peakMeter;                       // 101, 10, 120, 5 (also the tap area)
    QRect peakLeft;                        // the left bar at full width: 101, 10, 120, 2
    QRect peakRight;                       // 101, 13, 120, 2
    QRect formatLine;                      // 101, 17, 120, 9
    QRect formatInk;                       // the format line with room for the small font's
                                           // ascent and descent: 101, 15, 120, 13
    QRect statusArea;                      // 10, 28, 9, 15
    QPoint statusIcon;                     // 10, 32
    QRect title;                           // 34, 28, 192, 15
    QRect volumeBar;                       // the volume message's bar at 100: 114, 28, 125, 15
    QRect titleArea;                       // title and volumeBar: what a title change repaints
    QRect status;                          // 34, 44, 192, 15
    QRect seekBar;                         // 6, 48, 229, 4
    QRect seekBand;                        // taps that seek: 6, 28, 229, 48 (up to y 76)
    int markTop = 0;                       // 53
    int markWidth = 0;                     // 3
    int markHeight = 0;                    // 5
    std::array<QRect, kDisplayButtonCount> buttons{};  // 5 + 25i, 245, 25, 20
    QRect buttonRow;                       // 5, 245, 175, 20
    QRect volumeSlider;                    // 182, 245, 51, 20; empty without the strips
    int knobWidth = 0;                     // 10; 0 without the strips

    // The button under `p`, or -1.
    int ButtonAt(QPoint p) const;
    // Where an A-B mark at `markMs` of a `durationMs` track is drawn, centred under the seek bar.
    QRect MarkBox(int64_t markMs, int64_t durationMs) const;
    // Width of the seek bar's filled part; 0 while position or duration is 0.
    int SeekFill(int64_t positionMs, int64_t durationMs) const;
    // The position a tap at x inside the seek band seeks to.
    int64_t SeekTarget(int x, int64_t durationMs) const;
    // The volume (0-65535, one channel) a tap or drag at x on the slider sets.
    uint16_t VolumeAt(int x) const;
    // The knob's left edge for a volume of `percent` (0-100).
    int KnobX(int percent) const;
};

}  // namespace tl
