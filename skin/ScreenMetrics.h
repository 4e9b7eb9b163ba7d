#pragma once
// The one rule by which every pixel measure of the interface follows the screen: a value v laid
// out for a 96-DPI screen becomes (v * dpi + 48) / 96. The "screen" is the main window's client
// area plus the two 26-pixel bars a handheld screen had above and below it, so layouts written
// for a 240 x 320 screen hold in a 240 x 268 window. Toolkit-free.
#include <cstdint>

namespace tl {

struct ScreenMetrics {
    int width = 240;    // screen width = the window's client width
    int height = 320;   // screen height = the window's client height + 2 * Sy(26)
    int dpiX = 96;      // logical DPI times the "UiScale" setting
    int dpiY = 96;

    int Sx(int v) const { return (v * dpiX + 48) / 96; }
    int Sy(int v) const { return (v * dpiY + 48) / 96; }
    int WindowHeight() const { return height - 2 * Sy(26); }
    bool Landscape() const { return WindowHeight() < width; }

    // The screen of a window whose client area is w x h.
    static ScreenMetrics ForClient(int w, int h, int dpiX, int dpiY) {
        ScreenMetrics m{w, h, dpiX, dpiY};
        m.height = h + 2 * m.Sy(26);
        return m;
    }
};

}  // namespace tl
