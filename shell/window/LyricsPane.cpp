/*
 * Each paint has RenderLyricsPane build the full picture from the model, style and metrics; the
 * setters only store and schedule that paint.
 */
#include "shell/window/LyricsPane.h"

#include <QPainter>

namespace tl {

LyricsPane::LyricsPane(const LyricsViewModel& model, LyricsPaneKind kind, QWidget* parent)
    : QWidget(parent), model_(model), kind_(kind) {
    // The picture covers the whole pane: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LyricsPane::SetStyle(const LyricsStyle& style) {
    style_ = style;
    update();
}

void LyricsPane::SetMetrics(const LyricsPaneMetrics& metrics) {
    metrics_ = metrics;
    update();
}

LyricsPaneMetrics LyricsPane::Metrics() const {
    LyricsPaneMetrics m = metrics_;
    // The anchor falls back too: a widget 200 high rests the line at 100.
    if (m.width <= 0 || m.height <= 0) {
        m.width = width();
        m.height = height();
        m.anchor = height() / 2;
    }
    return m;
}

void LyricsPane::paintEvent(QPaintEvent*) {
    const QImage picture = RenderLyricsPane(model_, kind_, Metrics(), style_, devicePixelRatioF());
    QPainter p(this);
    const QSize covered = picture.size() / picture.devicePixelRatio();
    // The opaque attribute means Qt erases nothing, so any strip outside a smaller picture must be
    // filled here.
    if (covered.width() < width() || covered.height() < height()) p.fillRect(rect(), style_.display);
    p.drawImage(QPoint(0, 0), picture);
}

}  // namespace tl
