#pragma once
// The skinned player display: the main window's whole surface (background, readouts, title and
// status lines, seek bar, buttons, volume slider, A-B marks) and what a tap on it does. The
// window places the content area's children (playlist pane, lyric panes) over it; the display
// does not own them.
//
// It reads what is playing from a DisplayModel and posts taps back through it; it paints only
// invalidated areas, each repaint copying the cached background and then drawing the elements
// that meet the area. The window calls the Invalidate* method of whatever changed; the timers of
// the display itself (the marquees' 500 ms steps, the volume message's 3 s) live here.
//
// User-interface thread only. The skin and the model must outlive the display.
#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>

#include "skin/DisplayLayout.h"
#include "skin/DisplayMarquee.h"
#include "skin/DisplayModel.h"
#include "skin/DisplayPainter.h"
#include "skin/Skin.h"

namespace tl {

class PlayerDisplay : public QWidget {
    Q_OBJECT

public:
    // Builds the layout for the skin's own screen.
    PlayerDisplay(const BasicSkin& skin, DisplayModel& model, QWidget* parent = nullptr);

    // After the skin was (re)loaded or the window changed size: new layout, background and fonts,
    // both marquees start again, and everything is repainted.
    void Rebuild(const BasicSkin& skin, const ScreenMetrics& screen);
    const DisplayLayout& Layout() const { return layout_; }

    // Repaint one element's area (after what it shows changed), nothing else.
    void InvalidateTrackNumber();
    void InvalidateTime();
    void InvalidateSeekBar();
    void InvalidateFormatLine();
    void InvalidatePlayOptions();
    void InvalidateTitle();
    void InvalidateStatusIcon();
    void InvalidatePeakMeter();
    // Only while the current entry is a URL: only a URL's status line says anything.
    void InvalidateStatusLine();
    void InvalidateVolumeSlider();
    void InvalidatePanel();
    // Both A-B mark boxes, where they were drawn and where they go now.
    void InvalidateMarks();

    // The position timer's step: repaints the time when the shown seconds change and the seek bar
    // when its filled width changes (never for URLs); nothing when nothing changed.
    void RefreshPosition();
    // The volume poll: repaints the slider when the volume differs from the one drawn.
    void RefreshVolume();
    // Output levels 0-100 from the engine; kept and shown only while "DrawPeek" is on.
    void SetPeaks(int left, int right);
    // "Volume N" with its bar replaces the title for 3 s (again from now if it already shows).
    void ShowVolumeMessage();

    // The marquee timers' steps (public so they can be driven without waiting).
    void StepTitleMarquee();
    void StepStatusMarquee();

    QSize sizeHint() const override { return layout_.window.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void MakeFonts();
    void PaintTitle(DisplayPainter& painter);
    void PaintStatusLine(DisplayPainter& painter);
    // Measures a scrolling line's text and starts or stops its timer as its marquee says.
    LineScroll ScrollFor(Marquee& marquee, QTimer& timer, const QString& text, const QRect& area);
    void SetVolumeFromX(int x);
    void EndVolumeMessage();

    const BasicSkin* skin_;
    DisplayModel& model_;
    DisplayLayout layout_;
    QImage background_;
    QFont smallFont_;
    QFont titleFont_;

    int pressed_ = -1;           // button held down, -1 none
    bool looksPressed_ = false;  // the stylus is still over it
    bool draggingVolume_ = false;
    int peakLeft_ = 0;
    int peakRight_ = 0;
    bool volumeMessage_ = false;

    // What the last paint showed, so refreshes can skip what did not change.
    int timeDrawn_ = -1;
    int seekFillDrawn_ = -1;
    uint32_t volumeDrawn_ = 0;
    bool volumeEverDrawn_ = false;
    std::array<QRect, 2> marksShown_{};

    Marquee titleMarquee_;
    Marquee statusMarquee_;
    QTimer titleTimer_;
    QTimer statusTimer_;
    QTimer volumeTimer_;
};

}  // namespace tl
