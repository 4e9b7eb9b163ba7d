/*
 * Draws a lyric line over a picture in a window cut to that picture's shape, and scrolls the line
 * when it is too wide. SetText measures the line and starts or stops the timer, each tick calls
 * Step to move the offset, and paintEvent draws from that offset. The running timer doubles as the
 * flag that selects scrolled or centred drawing.
 */
#include "shell/window/LyricsBubble.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace tl {

namespace {
constexpr int kMarqueePeriodMs = 200;
// Five pixels every 200 ms, or 25 pixels a second.
constexpr int kMarqueeStep = 5;
constexpr int kCycleGap = 4;
}  // namespace

LyricsBubble::LyricsBubble(const QImage& picture, QRect textBox, int marqueeSlack)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      picture_(picture.convertToFormat(QImage::Format_ARGB32)),
      textBox_(textBox),
      slack_(marqueeSlack) {
    // Showing the bubble must not take activation from the program in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Tunelume"));
    if (picture_.isNull()) {
        picture_ = QImage(200, 40, QImage::Format_ARGB32);
        picture_.fill(Qt::white);
    }
    setFixedSize(picture_.size());
    // Compared with its alpha, so a corner made transparent is cut away and a black outline kept.
    // (A pixmap's mask is transparent where the colour matches.)
    setMask(QPixmap::fromImage(picture_).createMaskFromColor(QColor::fromRgba(picture_.pixel(0, 0)), Qt::MaskInColor));
    marquee_ = new QTimer(this);
    marquee_->setInterval(kMarqueePeriodMs);
    connect(marquee_, &QTimer::timeout, this, &LyricsBubble::Step);
}

LyricsBubble::~LyricsBubble() = default;

int LyricsBubble::TextWidth() const { return QFontMetrics(font()).horizontalAdvance(text_); }

bool LyricsBubble::Scrolling() const { return marquee_->isActive(); }

void LyricsBubble::SetText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    offset_ = 0;
    // A text 130 pixels wide has a cycle of 134, which leaves 4 pixels between its end and its
    // repeat.
    cycle_ = TextWidth() + kCycleGap;
    if (!text_.isEmpty() && textBox_.width() < TextWidth()) marquee_->start();
    else marquee_->stop();
    update();
}

void LyricsBubble::Step() {
    // The timer starts as soon as the text is wider than the box, but the line moves only once the
    // excess passes the slack. With a box of 100 and a slack of 25, a cycle of 114 stands still
    // and one of 134 moves. The zero test also guards the modulo below.
    if (textBox_.width() >= cycle_ - slack_ || cycle_ <= 0) return;
    // With a cycle of 134, offset 130 wraps to 1.
    offset_ = (offset_ + kMarqueeStep) % cycle_;
    update();
}

void LyricsBubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QPoint(0, 0), picture_);
    if (text_.isEmpty()) return;
    p.setPen(Qt::black);
    p.setFont(font());
    if (!Scrolling()) {
        p.drawText(textBox_, Qt::AlignCenter | Qt::TextSingleLine, text_);
        return;
    }
    // The text from the offset to the end of its cycle, then its start again; the picture stays
    // under it.
    p.setClipRect(textBox_);
    // At offset 50 with a cycle of 134, the first copy starts 50 pixels left of the box and the
    // second 84 pixels inside it. Two copies suffice because the cycle is wider than the box
    // whenever the timer runs.
    const QRect first(textBox_.left() - offset_, textBox_.top(), cycle_, textBox_.height());
    p.drawText(first, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    p.drawText(first.translated(cycle_, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

void LyricsBubble::mousePressEvent(QMouseEvent*) { Q_EMIT restoreRequested(); }

void LyricsBubble::keyPressEvent(QKeyEvent*) { Q_EMIT restoreRequested(); }

}  // namespace tl
