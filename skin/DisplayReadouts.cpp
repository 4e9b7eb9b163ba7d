/*
 * Turns raw player values into the digits, strip cells and texts that the display paints. The
 * functions keep no state, so painting and refreshing get the same result from the same input.
 */
#include "skin/DisplayReadouts.h"

#include <QCoreApplication>
#include <algorithm>

namespace tl {

int DisplayedSeconds(int state, int64_t positionMs, int64_t durationMs, bool isUrl, bool timeReverse) {
    int64_t t;
    if (state == 0) {
        t = durationMs / 1000;
    } else if (isUrl || !timeReverse) {
        t = positionMs / 1000;
    } else {
        t = (durationMs - positionMs) / 1000;  // under a second left reads 0
    }
    // 6125 s becomes 125 and reads 02:05. Wrapping before the cast keeps long 64-bit times within
    // int; a position past the end reads 0.
    if (t > 5999) t %= 6000;
    if (t < 0) t = 0;
    return static_cast<int>(t);
}

std::array<int, 5> TimeCells(int t) {
    // 754 s gives 1, 2, 10, 3, 4, that is 12:34.
    return {t / 600, t / 60 - (t / 600) * 10, 10, t % 60 / 10, t % 60 % 10};
}

std::array<int, 3> TrackCells(int32_t index) {
    // Widened before adding 1, so the largest index cannot overflow. Index 999 wraps to 000.
    const int n = index < 0 ? 0 : static_cast<int>((static_cast<int64_t>(index) + 1) % 1000);
    return {n / 100, n % 100 / 10, n % 10};
}

int StatusCell(int state) { return state >= 1 && state <= 3 ? state : 0; }

QString FormatLineText(int kbps, int sampleRate, int channels) {
    if (sampleRate == 0 || channels == 0) return {};
    const QString mode = channels == 1 ? QCoreApplication::translate("PlayerDisplay", "MONO")
                                       : QCoreApplication::translate("PlayerDisplay", "STEREO");
    return QCoreApplication::translate("PlayerDisplay", "%1 kbps %2 kHz %3")
        .arg(kbps)
        .arg(sampleRate / 1000)
        .arg(mode);
}

QString StatusLineText(int phase, int bufferPercent, const QString& streamTitle) {
    switch (phase) {
        case 2: return QCoreApplication::translate("PlayerDisplay", "Connecting...");
        case 3: return QCoreApplication::translate("PlayerDisplay", "Buffering...   %1%").arg(bufferPercent);
        case 4: return streamTitle;
        default: return {};
    }
}

int VolumePercent(uint32_t volume) {
    // 0x4000FFFF gives 65535, so 100 percent; fractions are cut off.
    const uint32_t loudest = std::max(volume & 0xFFFFu, volume >> 16);
    return static_cast<int>(loudest * 100 / 65535);
}

}  // namespace tl
