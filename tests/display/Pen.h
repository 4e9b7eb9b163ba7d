/*
 * Sends one synthetic mouse event straight to the widget, so its handler has finished when the
 * helper returns, and reads the result back as an image.
 */
#pragma once
// Stylus taps on a widget as plain mouse events, delivered at once.
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

namespace tl::test {

inline void Pen(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A move changes no button, and a release no longer counts its button as held; a press reports
    // it in both.
    const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), QPointF(w.mapToGlobal(at)), changed, held, modifiers);
    QCoreApplication::sendEvent(&w, &e);
}
inline void PenDown(QWidget& w, QPoint at) { Pen(w, QEvent::MouseButtonPress, at); }
inline void PenMove(QWidget& w, QPoint at) { Pen(w, QEvent::MouseMove, at); }
inline void PenUp(QWidget& w, QPoint at) { Pen(w, QEvent::MouseButtonRelease, at); }
inline void Tap(QWidget& w, QPoint at) {
    PenDown(w, at);
    PenUp(w, at);
}

// RGB32 pixels read back with alpha 0xFF, so they compare directly with qRgb values.
inline QImage Grab(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace tl::test
