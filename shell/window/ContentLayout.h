#pragma once
// Where the content area's children go in each display mode (0 playlist, 1 playlist and lyrics,
// 2 lyrics, 3 lyrics and comparison, 4 all), portrait or landscape, and the lyric pane's metrics
// that come with it. The content area starts below the display at L, T and is W x H:
//   L = S(5) + S(2), T = S(68), W = screen width - S(4) - S(9), H = screen height - S(97) - 2 S(26).
// Panes stacked or side by side leave a one-pixel gap between them; divisions truncate.
#include <QRect>

#include "skin/ScreenMetrics.h"

namespace tl {

struct ContentLayout {
    int mode = 1;              // the mode laid out (an unknown setting value is taken as 1)
    bool landscape = false;
    QRect area;                // L, T, W, H
    // A null rectangle: that child is hidden.
    QRect playlist;
    QRect main;
    QRect comparison;
    // The lyric view's metrics; mode 0 leaves the view's as they were.
    bool setsLyricMetrics = false;
    int paneHeight = 0;        // the step between stacked panes, or H for full-height ones
    int paneWidth = 0;         // the main pane's width
    int anchor = 0;            // the y at which the current line sits
};

ContentLayout LayOutContent(int showMode, const ScreenMetrics& screen);

}  // namespace tl
