#pragma once
// One of the two lyrics panes (the main pane with the line texts, the comparison pane with their
// comparison texts). It only paints: the view model says what, the window's lyrics view sets the
// style and the metrics and asks for a repaint. Each paint draws the whole pane into one
// off-screen picture and copies it in one step, so scrolling does not flicker.
//
// User-interface thread only.
#include <QWidget>

#include "shell/window/LyricsPainter.h"

namespace tl {

class LyricsViewModel;

class LyricsPane : public QWidget {
    Q_OBJECT
public:
    LyricsPane(const LyricsViewModel& model, LyricsPaneKind kind, QWidget* parent = nullptr);

    void SetStyle(const LyricsStyle& style);
    const LyricsStyle& Style() const { return style_; }
    // The pane metrics of the display mode (shared by both panes); a zero size means the widget's.
    void SetMetrics(const LyricsPaneMetrics& metrics);
    LyricsPaneMetrics Metrics() const;
    LyricsPaneKind Kind() const { return kind_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const LyricsViewModel& model_;
    LyricsPaneKind kind_;
    LyricsStyle style_;
    LyricsPaneMetrics metrics_;
};

}  // namespace tl
