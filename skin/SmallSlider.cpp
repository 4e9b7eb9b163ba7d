/*
 * Draws a vertical slider and converts between positions and pixels. Keys and mouse lead to
 * SetByUser, which stores the position, repaints and emits verticalScroll; SetPosition and
 * SetRange change the position without the signal. Track and tick line are kept in background_,
 * which has to be rebuilt when the range, tick or size changes. paintEvent copies that picture and
 * adds the focus outline and thumb, so a mere change of position needs no rebuild.
 */
#include "skin/SmallSlider.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdint>

#include "skin/BuiltinArtwork.h"

namespace tl {

namespace {

const QColor kTrackColor(192, 192, 192);
const QColor kTickColor(0, 0, 0);
const QColor kFocusColor(0, 0, 0);

}  // namespace

SmallSlider::SmallSlider(const QImage& thumb, const ScreenMetrics& metrics, QWidget* parent)
    : QWidget(parent), metrics_(metrics), thumb_(thumb) {
    setFocusPolicy(Qt::StrongFocus);
    // The background image covers every pixel; Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    BuildBackground();
}

QImage SmallSlider::MakeThumb(const ScreenMetrics& metrics) {
    const QSize k(metrics.Sx(11), metrics.Sy(11));
    QImage art = BuiltinArtAt(BuiltinArt::SliderThumb, k);
    // A null picture is passed on as it is; paintEvent then draws a grey square in its place.
    if (art.isNull() || art.size() == k) return art;
    return art.scaled(k, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QSize SmallSlider::sizeHint() const { return {metrics_.Sx(20), metrics_.Sy(120)}; }

// The minimum is applied last and so wins in a reversed range: with minimum 5 and maximum 0, a
// value of 3 becomes 0 and then 5.
int SmallSlider::Clamp(int v) const {
    if (v > maximum_) v = maximum_;
    if (v < minimum_) v = minimum_;
    return v;
}

int SmallSlider::ThumbTop(int position) const {
    const int64_t span = std::max(height() - Ky(), 0);
    if (maximum_ <= minimum_) return 0;
    // 64-bit arithmetic, since the distance between two ints may not fit an int. With range 0 to
    // 20, height 120 and an 11-pixel thumb, position 10 gives 10 * 109 / 20 = 54.
    return static_cast<int>((int64_t(position) - minimum_) * span / (int64_t(maximum_) - minimum_));
}

int SmallSlider::PositionAt(int y) const {
    const int64_t span = height() - Ky();
    // Too short for the thumb to travel: it stays at the top.
    if (span <= 0 || maximum_ <= minimum_) return minimum_;
    // Takes y as the thumb's top edge. In the same example y = 60 gives 60 * 20 / 109 = 11. The
    // division truncates, as in ThumbTop, so a round trip can land one step lower.
    const int64_t v = minimum_ + int64_t(y) * (int64_t(maximum_) - minimum_) / span;
    // A drag may leave the widget, so y can be negative or past the end. The value is brought into
    // int range before the cast, then into the slider's range.
    return Clamp(static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
}

void SmallSlider::SetTick(int tick) {
    tick_ = tick;
    BuildBackground();
    update();
}

void SmallSlider::SetPosition(int position, bool redraw) {
    position_ = Clamp(position);
    if (redraw) update();
}

void SmallSlider::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = Clamp(position_);
    // The tick's height depends on the range, so the cached picture is out of date here.
    BuildBackground();
    update();
}

void SmallSlider::SetByUser(int position) {
    // Clamped before the comparison, so pushing on against an end of the range neither repaints
    // nor signals.
    position = Clamp(position);
    if (position == position_) return;
    const int oldTop = ThumbTop(position_), newTop = ThumbTop(position);
    position_ = position;
    const int c = width() / 2;
    // One rectangle over both thumbs: tops at 54 and 65 with an 11-pixel thumb give y = 54 and
    // height 11 + 11 = 22. A narrower band would leave traces of the old thumb.
    const QRect band(c - metrics_.Sx(5), std::min(oldTop, newTop), Kx(),
                     std::abs(newTop - oldTop) + Ky());
    // repaint draws at once, unlike update, so the thumb has moved before the parent's handler
    // runs, however long that takes.
    repaint(band);
    Q_EMIT verticalScroll(position_);
}

void SmallSlider::BuildBackground() {
    // A QImage with a zero side is null and cannot be painted on, hence at least 1 x 1.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    background_ = QImage(size, QImage::Format_RGB32);
    background_.fill(Qt::white);
    QPainter p(&background_);
    const int c = size.width() / 2;
    const ScreenMetrics& m = metrics_;
    // The tick line first, so the track hides its middle and only its two ends show.
    if (maximum_ > minimum_) {
        // ThumbTop's formula plus S(5), which puts the line level with the thumb's middle when the
        // position equals the tick: 54 + 5 = 59 for tick 10 in the example there.
        const int y = static_cast<int>((int64_t(tick_) - minimum_) * std::max(size.height() - Ky(), 0) /
                                       (int64_t(maximum_) - minimum_)) +
                      m.Sy(5);
        p.fillRect(QRect(c - m.Sx(7), y, m.Sx(8) + m.Sx(7), std::max(m.Sy(1), 1)), kTickColor);
    }
    p.fillRect(QRect(c - m.Sx(4), 0, m.Sx(5) + m.Sx(4), size.height()), kTrackColor);
}

void SmallSlider::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Source and target rectangles are the same because background_ has the widget's size; just
    // the exposed part is copied.
    p.drawImage(event->rect(), background_, event->rect());
    const int c = width() / 2;
    const ScreenMetrics& m = metrics_;
    if (hasFocus()) {
        p.setPen(QPen(kFocusColor, 0));
        // drawRect with a one-pixel pen covers one column more than its width, so at 96 DPI the
        // outline spans c - 4 to c + 4, exactly the track's nine columns.
        const int left = c - m.Sx(4), right = c + m.Sx(5) - m.Sx(1);
        p.drawRect(left, 0, right - left, height() - m.Sy(1));
    }
    // Drawn last, so the thumb covers the outline and the track.
    const QRect thumb(c - m.Sx(5), ThumbTop(position_), Kx(), Ky());
    if (thumb_.isNull())
        p.fillRect(thumb, QColor(96, 96, 96));
    else
        p.drawImage(thumb, thumb_);
}

void SmallSlider::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    BuildBackground();
}

void SmallSlider::keyPressEvent(QKeyEvent* event) {
    // A page is a fifth of the range: 4 for 0 to 20.
    const int page = static_cast<int>((int64_t(maximum_) - minimum_) / 5);
    // Held in 64 bits so that a step beyond either int limit cannot overflow before SetByUser
    // clamps it.
    int64_t v = position_;
    switch (event->key()) {
    case Qt::Key_PageUp: v -= page; break;
    case Qt::Key_PageDown: v += page; break;
    case Qt::Key_End: v = maximum_; break;
    case Qt::Key_Home: v = minimum_; break;
    // Down increases the value because the minimum is at the top; Left goes with Down, and Right
    // with Up.
    case Qt::Key_Left:
    case Qt::Key_Down: v += 1; break;
    case Qt::Key_Up:
    case Qt::Key_Right: v -= 1; break;
    default: return QWidget::keyPressEvent(event);
    }
    SetByUser(static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
}

void SmallSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Qt keeps the mouse with this widget until the button is released.
    dragging_ = true;
    setFocus(Qt::MouseFocusReason);
    SetByUser(PositionAt(static_cast<int>(event->position().y())));
}

void SmallSlider::mouseMoveEvent(QMouseEvent* event) {
    // Moves made with another button held also arrive here; a drag counts only after a left press.
    if (!dragging_) return;
    SetByUser(PositionAt(static_cast<int>(event->position().y())));
}

void SmallSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
}

void SmallSlider::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The outline depends on hasFocus, so gaining and losing focus both need a new picture.
    update();
}

void SmallSlider::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace tl
