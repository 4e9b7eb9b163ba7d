/*
 * Player signals from the bridge drive the idle inhibitor, while application-wide input events and
 * two of the three timers drive the display control; the third timer renews the inhibit request.
 * The constructor fills in missing parts, builds both helpers, then connects and starts
 * everything. Release stops the timers and sets released_, after which FollowPlayback ignores
 * further player signals.
 */
#include "shell/window/WindowPower.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "platform/Tick.h"
#include "shell/window/DpmsDisplay.h"
#include "shell/window/IdleInhibitor.h"
#include "shell/window/PlayerBridge.h"

namespace tl {

namespace {

constexpr int kKeepAwakeMs = 10000;
constexpr int kAutoOffMs = 2500;
constexpr int kWatchMs = 500;

bool IsInput(QEvent::Type t) {
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
        return true;
    default:
        return false;
    }
}

}  // namespace

WindowPower::WindowPower(PlayerBridge& bridge, QWidget& window, QDBusConnection bus, Parts parts, QObject* parent)
    : QObject(parent), bridge_(bridge), window_(window), parts_(std::move(parts)) {
    // Defaults must be in place before control_ is built, because it takes the display and power
    // parts by dereferencing them.
    if (!parts_.clock) parts_.clock = [] { return TickCount(); };
    if (!parts_.power) parts_.power = std::make_unique<SysfsPowerSource>();
    if (!parts_.display)
        parts_.display = std::make_unique<DpmsDisplay>(QGuiApplication::platformName() == QLatin1String("xcb"));
    control_ = std::make_unique<DisplayPowerControl>(*parts_.display, *parts_.power, parts_.clock);
    control_->ApplyBacklight(bridge_.AlwaysTurnOnBackLight());
    inhibitor_ = new IdleInhibitor(std::move(bus), this);

    connect(&bridge_, &PlayerBridge::stateChanged, this, &WindowPower::FollowPlayback);
    connect(&bridge_, &PlayerBridge::playbackChanged, this, &WindowPower::FollowPlayback);
    // Installed on the application, so input to dialogs and child widgets counts as activity too,
    // not just input to window_.
    qApp->installEventFilter(this);

    keepAwake_.setInterval(kKeepAwakeMs);
    connect(&keepAwake_, &QTimer::timeout, this, [this] {
        // Narrower than FollowPlayback: state 3 (preparing) also wants the request, but this timer
        // renews it only in state 1 (playing).
        if (bridge_.State() == 1) inhibitor_->Retry();
    });
    autoOff_.setInterval(kAutoOffMs);
    connect(&autoOff_, &QTimer::timeout, this, &WindowPower::AutoOffCheck);
    watch_.setInterval(kWatchMs);
    connect(&watch_, &QTimer::timeout, this, &WindowPower::WatchDisplay);
    keepAwake_.start();
    autoOff_.start();
    watch_.start();
    // The signals report only changes, so a player already running at this point needs this first
    // call.
    FollowPlayback();
}

WindowPower::~WindowPower() {
    qApp->removeEventFilter(this);
    // Both helpers still exist here: control_ is a member and the inhibitor a child object, and
    // both are destroyed after this body.
    Release();
}

void WindowPower::Release() {
    // Set before the request is dropped, so a late player signal cannot ask for it again.
    released_ = true;
    keepAwake_.stop();
    autoOff_.stop();
    watch_.stop();
    inhibitor_->SetWanted(false);
    control_->ApplyBacklight(false);
}

void WindowPower::FollowPlayback() {
    if (released_) return;
    // Preparing is the way to playing; between two tracks the request is kept.
    const int state = bridge_.State();
    inhibitor_->SetWanted(state == 1 || state == 3);
}

bool WindowPower::RunCommand(int id) {
    switch (id) {
    case kCmdDisplayToggle:
        if (control_->Toggle() && parts_.repaintAll) parts_.repaintAll();
        return true;
    case kCmdBacklightToggle: {
        const bool on = !bridge_.AlwaysTurnOnBackLight();
        bridge_.SetAlwaysTurnOnBackLight(on);
        control_->ApplyBacklight(on);
        return true;
    }
    default:
        return false;
    }
}

void WindowPower::AutoOffCheck() {
    DisplayPowerSettings s;
    // Read afresh at each check, so a changed setting counts from the next 2.5 s tick.
    s.autoOffSeconds = bridge_.DispAutoOff();
    s.onlyOnBattery = bridge_.DispEnableBattery();
    control_->AutoOffCheck(s, window_.isActiveWindow(), static_cast<PlayState>(bridge_.State()));
}

void WindowPower::WatchDisplay() {
    if (control_->Watch() && parts_.repaintAll) parts_.repaintAll();
}

bool WindowPower::eventFilter(QObject* watched, QEvent* event) {
    if (IsInput(event->type())) control_->NoteActivity();
    // The base class returns false, so the event still reaches its receiver; this filter only
    // observes.
    return QObject::eventFilter(watched, event);
}

}  // namespace tl
