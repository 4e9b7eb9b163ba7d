#pragma once
// The key map driving the window. Key presses on the main window (whichever of its widgets has
// the focus) are taken as the player's buttons by KeyRouter's rules: a claimed key never reaches
// the focused widget or the accelerators, and runs its command through the window. While no
// window of the player is active, the buttons "ReleaseKeyMap" leaves are held system-wide through
// a KeyGrabber (X key grabs where the window runs on X) and come the same way.
//
// A burst of presses that queued up while the window was busy gives one command, the first
// press's; the auto-repeat of a held-down button gives none.
//
// Also runs the hold commands: "Hold on/off" (40092) and "Hold & Display on/off" (40096).
//
// User-interface thread only. The bridge and the window must outlive this object.
#include <QObject>
#include <functional>
#include <memory>

#include "shell/KeyRouter.h"
#include "shell/window/GlobalKeyGrab.h"

class QWidget;

namespace tl {

class HoldMode;
class PlayerBridge;

class KeyInput : public QObject {
    Q_OBJECT
public:
    static constexpr int kCmdHold = 40092;
    static constexpr int kCmdHoldDisplay = 40096;

    struct Hooks {
        std::function<void(int)> runCommand;     // the window's command handler
        std::function<void()> redrawTitle;       // the hold message came or went
        std::function<void(bool)> setDisplay;    // the display on or off
        std::function<void()> bringForward;      // restore the window and make it active
        std::function<uint32_t()> clock;         // ms; empty: the tick count
        // Empty: X key grabs when the application runs on X, none elsewhere.
        std::unique_ptr<KeyGrabber> grabber;
    };

    KeyInput(PlayerBridge& bridge, QWidget& window, Hooks hooks, QObject* parent = nullptr);
    ~KeyInput() override;

    // Runs 40092 and 40096; false for any other id.
    bool RunCommand(int id);

    bool Hold() const;
    // "Hold on" / "Hold off" while the message shows; empty otherwise.
    QString HoldMessage() const;

    // The player went behind another program (true) or came back: the system-wide keys follow.
    void SetBackground(bool background);
    // The keys held system-wide now (none without a grabber).
    std::vector<KeyClaim> HeldKeys() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A press taken as a button, from the window or a system-wide grab.
    void Press(uint16_t key, bool autoRepeat);
    void Dispatch();
    void ToggleHold(bool withDisplay);
    void UpdateGrabs();

    PlayerBridge& bridge_;
    QWidget& window_;
    Hooks hooks_;
    KeyRouter router_;
    HoldMode* hold_ = nullptr;   // child
    bool background_ = false;
    bool pending_ = false;       // a press waits for its dispatch; later ones join its burst
    uint16_t pendingKey_ = 0;
};

}  // namespace tl
