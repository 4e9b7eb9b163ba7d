#pragma once
// SmallSlider: a narrow vertical slider the program draws itself, for places where a standard
// slider is too wide (the ten equaliser bands). It answers the calls a dialog makes on a track
// bar (position, range, tick, position without repaint), so pages treat it like one, and tells
// its parent of every change the user makes, never of changes the program makes.
//
// The minimum is at the top: a larger position moves the thumb down. Every pixel measure follows
// the slider's ScreenMetrics (S(v) at its DPI), with k = S(11) the thumb's size:
//   track      x from c - S(4) to c + S(5) (c = width / 2), full height, light grey
//   thumb      k x k at x = c - S(5), y = (position - minimum) * (h - k) / (maximum - minimum)
//   tick line  x from c - S(7) to c + S(8) at the tick's y + S(5), under the track
//   focus      an outline from (c - S(4), 0) to (c + S(5) - S(1), h - S(1)) while focused
// An empty range (maximum == minimum) keeps the thumb at the top and draws no tick line.
//
// User-interface thread only.
#include <QImage>
#include <QWidget>

#include "skin/ScreenMetrics.h"

namespace tl {

class SmallSlider : public QWidget {
    Q_OBJECT
public:
    // thumb: the k x k picture every slider of a dialog shares (SmallSliderThumb); a null image
    // draws a plain grey square.
    SmallSlider(const QImage& thumb, const ScreenMetrics& metrics, QWidget* parent = nullptr);

    // The thumb picture for sliders at these metrics: the built-in one at S(11) x S(11).
    static QImage MakeThumb(const ScreenMetrics& metrics);

    int Position() const { return position_; }
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    int Tick() const { return tick_; }

    // The tick line moves; the background is rebuilt and the control repainted.
    void SetTick(int tick);
    // The program sets the position (clamped to the range); no notification. redraw false leaves
    // the picture as it is until the next repaint.
    void SetPosition(int position, bool redraw = true);
    // min > max is taken as given (the thumb then sits at the top); the position is clamped.
    void SetRange(int minimum, int maximum);

    // The y of the thumb's top for a position, and the position a stylus at y asks for.
    int ThumbTop(int position) const;
    int PositionAt(int y) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // After every change of the position the user made (keys, stylus), with the new position.
    void verticalScroll(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int Clamp(int v) const;
    // A user change: nothing when equal; else repaints the band of the old and new thumb and tells
    // the parent.
    void SetByUser(int position);
    void BuildBackground();
    int Kx() const { return metrics_.Sx(11); }
    int Ky() const { return metrics_.Sy(11); }

    ScreenMetrics metrics_;
    QImage thumb_;       // shared with the dialog's other sliders (implicitly shared data)
    QImage background_;  // white, tick line, track: this slider's own size and scale
    int position_ = 0;
    int minimum_ = 0;
    int maximum_ = 0;
    int tick_ = 0;
    bool dragging_ = false;
};

}  // namespace tl
