/*
 * Turns key presses into player commands. Presses arrive from an application-wide event filter
 * while the window has the keys, and from the grabber's callback while the player is in the
 * background; both meet in Press, which queues one Dispatch. Dispatch asks the router what the key
 * means in the current hold state and then runs the command or shows the hold message. The grabbed
 * keys depend on the background flag and the hold state, so UpdateGrabs must follow a change to
 * either.
 */
#include "shell/window/KeyInput.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include "settings/MainSettings.h"
#include "shell/window/GlobalKeyGrab.h"
#include "shell/window/HoldMode.h"
#include "shell/window/KeyCodes.h"
#include "shell/window/PlayerBridge.h"

namespace tl {

namespace {

constexpr uint16_t kCmdShowHide = 40034;

}  // namespace

KeyInput::KeyInput(PlayerBridge& bridge, QWidget& window, Hooks hooks, QObject* parent)
    : QObject(parent), bridge_(bridge), window_(window), hooks_(std::move(hooks)),
      router_(bridge.Settings().keyMap) {
    hold_ = new HoldMode(window_, hooks_.clock, hooks_.redrawTitle, this);
    // A grabber passed in by the caller is kept. If the X one is not available the pointer stays
    // empty, which is why its users test it first.
    if (!hooks_.grabber && QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto grab = std::make_unique<GlobalKeyGrab>(QByteArray(), this);
        if (grab->Available()) hooks_.grabber = std::move(grab);
    }
    if (hooks_.grabber) {
        hooks_.grabber->onPress = [this](uint16_t key, uint8_t, bool autoRepeat) { Press(key, autoRepeat); };
    }
    // Installed on the application because the focused widget, not the window, receives the keys;
    // eventFilter narrows this down to the main window.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState s) { SetBackground(s != Qt::ApplicationActive); });
}

// The grabber is a member and outlives this body, and its callback captures this object, so the
// callback is cleared before the keys are let go.
KeyInput::~KeyInput() {
    qApp->removeEventFilter(this);
    if (hooks_.grabber) {
        hooks_.grabber->onPress = nullptr;
        hooks_.grabber->Hold({});
    }
}

bool KeyInput::Hold() const { return hold_->On(); }

QString KeyInput::HoldMessage() const { return hold_->Message(); }

bool KeyInput::RunCommand(int id) {
    if (id != kCmdHold && id != kCmdHoldDisplay) return false;
    ToggleHold(id == kCmdHoldDisplay);
    return true;
}

void KeyInput::ToggleHold(bool withDisplay) {
    const bool on = hold_->Toggle();
    // After the toggle, because the claims are worked out from the new hold state and from whether
    // the window is enabled, which the lock has just changed.
    UpdateGrabs();
    if ((background_ || !window_.isActiveWindow()) && hooks_.bringForward) hooks_.bringForward();
    // Turning hold on switches the display off, and turning it off switches the display on again.
    if (withDisplay && hooks_.setDisplay) hooks_.setDisplay(!on);
}

void KeyInput::SetBackground(bool background) {
    background_ = background;
    UpdateGrabs();
}

std::vector<KeyClaim> KeyInput::HeldKeys() const {
    return hooks_.grabber ? hooks_.grabber->Held() : std::vector<KeyClaim>{};
}

void KeyInput::UpdateGrabs() {
    if (!hooks_.grabber) return;
    // In front, the window's own key handling does the work, and a grab would take the keys from
    // the player's dialogs too.
    if (!background_) {
        hooks_.grabber->Hold({});
        return;
    }
    const MainSettings& s = bridge_.Settings();
    hooks_.grabber->Hold(router_.BackgroundClaims(hold_->On(), s.releaseKeyMap != 0, window_.isEnabled()));
}

bool KeyInput::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    // The widget check comes first because the cast is valid only for widgets; Qt sends key events
    // to window objects too.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != &window_) return false;
    // An open menu or dialog has the keys.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const uint16_t vk = VirtualKeyFromQt(key->key(), key->modifiers());
    const KeyTake take = router_.Take(vk, ModifierFlagsFromQt(key->modifiers()), key->isAutoRepeat(), hold_->On());
    if (take == KeyTake::kPass) return false;
    // Taken keys are no shortcut and no key of the focused widget.
    key->accept();
    // Qt may send a ShortcutOverride before the press, and a release follows it. All are swallowed
    // when taken, but only the press runs the command, so one keystroke counts once.
    if (type == QEvent::KeyPress && take == KeyTake::kHandle) Press(vk, false);
    return true;
}

// If Left, Right and Left arrive before the dispatch runs, only the first Left is kept and one
// command results.
void KeyInput::Press(uint16_t key, bool autoRepeat) {
    if (autoRepeat || pending_) return;
    pending_ = true;
    pendingKey_ = key;
    // Presses that queued behind this one are taken before the dispatch runs and join it.
    QMetaObject::invokeMethod(this, &KeyInput::Dispatch, Qt::QueuedConnection);
}

void KeyInput::Dispatch() {
    // Cleared before any command runs, so a press that arrives during a long command or a nested
    // event loop queues a dispatch of its own.
    pending_ = false;
    // Hold is read now rather than when the key was pressed, so a toggle in between counts.
    const bool hold = hold_->On();
    const bool restricted = hold || QApplication::activePopupWidget() != nullptr;
    const KeyDecision d = router_.Handle(pendingKey_, hold, restricted);
    if (d.wakeDisplay && bridge_.Settings().dispAutoOn && hooks_.setDisplay) hooks_.setDisplay(true);
    switch (d.action) {
    case KeyDecision::kHoldMessage:
        hold_->ShowMessage();
        break;
    case KeyDecision::kPost:
        // From behind another program, "Show/Hide" brings the player back rather than hiding it.
        if (d.command == kCmdShowHide && background_ && hooks_.bringForward) hooks_.bringForward();
        else if (hooks_.runCommand) hooks_.runCommand(d.command);
        break;
    case KeyDecision::kNothing:
        break;
    }
}

}  // namespace tl
