#pragma once
// The lyrics bubble: while the main window is minimised it shows the current line in a small
// frameless window that stays on top, shaped like the skin's bubble picture (every pixel of the
// picture's top-left colour is cut away). A line wider than the text box runs as a marquee. A tap
// or a key on it asks for the main window back.
//
// User-interface thread only.
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

class QTimer;

namespace tl {

class LyricsBubble : public QWidget {
    Q_OBJECT
public:
    // picture: the skin's bubble picture; textBox: where the text goes inside it.
    LyricsBubble(const QImage& picture, QRect textBox, int marqueeSlack);
    ~LyricsBubble() override;

    // Repaints only when the text changed; an empty text shows the picture alone.
    void SetText(const QString& text);
    QString Text() const { return text_; }
    bool Scrolling() const;
    int MarqueeOffset() const { return offset_; }
    // One marquee step (the timer's tick).
    void Step();

Q_SIGNALS:
    // A tap or a key press: the main window should come back.
    void restoreRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int TextWidth() const;

    QImage picture_;
    QRect textBox_;
    int slack_ = 0;      // S(25): the marquee runs while the box is narrower than the cycle less this
    QString text_;
    int offset_ = 0;
    int cycle_ = 0;      // text width + 4
    QTimer* marquee_ = nullptr;
};

}  // namespace tl
