/*
 * Computes the pane rectangles and lyric metrics from the show mode and screen metrics alone,
 * keeping no state and touching no widget. It settles the mode and content area first, then fills
 * the rectangles that mode uses and leaves the others null. Modes with a main pane also record
 * lyric metrics through the local helper.
 */
#include "shell/window/ContentLayout.h"

namespace tl {

ContentLayout LayOutContent(int showMode, const ScreenMetrics& s) {
    ContentLayout out;
    out.mode = (showMode >= 0 && showMode <= 4) ? showMode : 1;
    out.landscape = s.Landscape();
    const int L = s.Sx(5) + s.Sx(2);
    const int T = s.Sy(68);
    const int W = s.width - s.Sx(4) - s.Sx(9);
    const int H = s.height - s.Sy(97) - 2 * s.Sy(26);
    out.area = QRect(L, T, W, H);

    auto metrics = [&](int height, int width, int anchor) {
        out.setsLyricMetrics = true;
        out.paneHeight = height;
        out.paneWidth = width;
        out.anchor = anchor;
    };

    switch (out.mode) {
    case 0:
        out.playlist = QRect(L, T, W, H);
        break;
    case 2:
        out.main = QRect(L, T, W, H);
        metrics(H, W, H / 2);
        break;
    case 1:
    case 3: {
        // Mode 1 puts the playlist first, mode 3 the main pane; the second pane is the main or the
        // comparison pane.
        QRect first, second;
        if (out.landscape) {
            // With W = 100, w is 50: the first pane takes offsets 0 to 48 from L and the second 51
            // to 99.
            const int w = W / 2;
            first = QRect(L, T, w - 1, H);
            second = QRect(L + w + 1, T, w - 1, H);
            metrics(H, w - 1, H / 2);
        } else {
            const int h = H / 2;
            first = QRect(L, T, W, h - 1);
            second = QRect(L, T + h + 1, W, h - 1);
            // The anchor is half of one pane's step: H = 400 gives h = 200 and an anchor of 100.
            metrics(h, W, H / 4);
        }
        if (out.mode == 1) {
            out.playlist = first;
            out.main = second;
        } else {
            out.main = first;
            out.comparison = second;
        }
        break;
    }
    case 4:
        if (out.landscape) {
            // The playlist gets one third and the stacked panes two: with W = 300 they start at
            // offset 101 and are 199 wide.
            const int w = W / 3, h = H / 2;
            out.playlist = QRect(L, T, w - 1, H);
            out.main = QRect(L + w + 1, T, 2 * w - 1, h - 1);
            out.comparison = QRect(L + w + 1, T + h + 1, 2 * w - 1, h - 1);
            metrics(h, 2 * w - 1, H / 4);
        } else {
            const int h = H / 3;
            out.playlist = QRect(L, T, W, h - 1);
            out.main = QRect(L, T + h + 1, W, h - 1);
            out.comparison = QRect(L, T + 2 * h + 1, W, h - 1);
            // H / 6 is half of a third: H = 600 gives a step of 200 and an anchor of 100.
            metrics(h, W, H / 6);
        }
        break;
    }
    return out;
}

}  // namespace tl
