#pragma once
// The window's part in power: the screen kept awake while music plays (an idle-inhibit request),
// the display's auto-off countdown after a time without input and its watch, the "Display
// on/off" and "Turn on/off Backlight" commands. The rules are DisplayPowerControl's; this object
// feeds it the window's input, activation and timers, and the player's state from the bridge.
//
// Timers: every 10 s while playing, an inhibit request the screen saver did not grant is asked
// again; every 2.5 s the auto-off check; every 0.5 s the display-on watch.
//
// User-interface thread only.
#include <QDBusConnection>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/PowerSupply.h"
#include "shell/DisplayPower.h"

class QWidget;

namespace tl {

class IdleInhibitor;
class PlayerBridge;

class WindowPower : public QObject {
    Q_OBJECT
public:
    static constexpr int kCmdDisplayToggle = 100;
    static constexpr int kCmdBacklightToggle = 40152;

    struct Parts {
        std::unique_ptr<DisplaySwitch> display;   // empty: DPMS where the window runs on X
        std::unique_ptr<PowerSource> power;       // empty: the kernel's power supplies
        DisplayPowerControl::Clock clock;     // empty: the tick count
        std::function<void()> repaintAll;     // the display came back on
    };

    // window: whose activation the countdown needs (and that input events arrive in).
    WindowPower(PlayerBridge& bridge, QWidget& window, QDBusConnection bus, Parts parts, QObject* parent = nullptr);
    ~WindowPower() override;

    // Runs the commands of this part; false for any other id.
    bool RunCommand(int id);
    // At exit: the screen may sleep again.
    void Release();

    DisplayPowerControl& Control() { return *control_; }
    IdleInhibitor& Inhibitor() { return *inhibitor_; }

    // The timers' steps, callable directly (tests with their own clock).
    void AutoOffCheck();
    void WatchDisplay();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowPlayback();

    PlayerBridge& bridge_;
    QWidget& window_;
    Parts parts_;
    std::unique_ptr<DisplayPowerControl> control_;
    IdleInhibitor* inhibitor_ = nullptr;
    QTimer keepAwake_;   // 2: 10000 ms
    QTimer autoOff_;     // 10: 2500 ms
    QTimer watch_;       // 11: 500 ms
    bool released_ = false;
};

}  // namespace tl
