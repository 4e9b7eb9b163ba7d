#pragma once
// Hold mode in the window: the lock (the window takes no taps, its menus and tray icon do
// nothing, and keys reach only the buttons' rules) and the "Hold on" / "Hold off" message that
// stands in the title line for 1.5 s after each toggle and each button the lock stops.
//
// The hold itself and the message's time are HoldState's; this object locks and unlocks the
// window, keeps the focus where it was across the lock, and ends the message with a timer so
// the title line is drawn again.
//
// User-interface thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

#include "shell/HoldState.h"

class QWidget;

namespace tl {

class HoldMode : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<uint32_t()>;   // milliseconds; empty: the tick count

    // redrawTitle: the message came or went.
    HoldMode(QWidget& window, Clock clock, std::function<void()> redrawTitle, QObject* parent = nullptr);

    bool On() const { return state_.On(); }
    // Switches hold and shows the message; returns the new state.
    bool Toggle();
    void ShowMessage();
    // The title line's text while the message shows; empty otherwise.
    QString Message() const;

private:
    void Lock(bool on);

    QWidget& window_;
    Clock clock_;
    std::function<void()> redrawTitle_;
    HoldState state_;
    QTimer messageTimer_;   // 12: 1500 ms
    QPointer<QWidget> focusBeforeLock_;
};

}  // namespace tl
