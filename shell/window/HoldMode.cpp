#include "shell/window/HoldMode.h"

#include <QWidget>

#include "platform/Tick.h"

namespace tl {

HoldMode::HoldMode(QWidget& window, Clock clock, std::function<void()> redrawTitle, QObject* parent)
    : QObject(parent), window_(window), clock_(std::move(clock)), redrawTitle_(std::move(redrawTitle)) {
    if (!clock_) clock_ = [] { return TickCount(); };
    messageTimer_.setSingleShot(true);
    messageTimer_.setTimerType(Qt::PreciseTimer);
    connect(&messageTimer_, &QTimer::timeout, this, [this] {
        // A timer may come a little early; the message stands its full time.
        const uint32_t now = clock_();
        if (state_.MessageShowing(now)) {
            messageTimer_.start(int(state_.RemainingMs(now)));
            return;
        }
        state_.EndMessage();
        if (redrawTitle_) redrawTitle_();
    });
}

bool HoldMode::Toggle() {
    const bool on = state_.Toggle();
    Lock(on);
    ShowMessage();
    return on;
}

void HoldMode::ShowMessage() {
    state_.ShowMessage(clock_());
    messageTimer_.start(int(HoldState::kMessageMs));
    if (redrawTitle_) redrawTitle_();
}

QString HoldMode::Message() const { return QString::fromStdU16String(state_.Message(clock_())); }

void HoldMode::Lock(bool on) {
    if (on) {
        // Disabling takes the focus away; unlocking gives it back, so the list answers its keys
        // again without a tap.
        focusBeforeLock_ = window_.focusWidget();
        window_.setEnabled(false);
        return;
    }
    window_.setEnabled(true);
    if (focusBeforeLock_) focusBeforeLock_->setFocus();
    focusBeforeLock_.clear();
}

}  // namespace tl
