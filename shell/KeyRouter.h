#pragma once
// What the player's buttons do: which presses the window takes as buttons (the claim rules) and
// what a taken press turns into (the hand-off of a button to its command).
//
// Claims. Hold off: every binding's key with the binding's modifiers. Hold on: the eleven basic
// buttons, then every binding whose key is not a basic button, with its modifiers. A key bound
// twice is claimed once, by the first binding.
//
// A taken press: the first binding for the key wins, its modifiers not compared. While the
// window is locked (hold) or a menu is open only the transport, volume, display and hold
// commands go on; with hold on, a basic button shows the hold message instead of its command
// unless that command switches the display or the hold itself.
//
// Pure rules over the key map; the window feeds presses and acts on the answers. Toolkit-free.
#include <cstdint>
#include <vector>

#include "settings/KeyMap.h"

namespace tl {

// Modifier bits a press carries, as KeyBinding's flags spell them.
constexpr uint8_t kKeyModifierMask = KeyBinding::kShift | KeyBinding::kCtrl | KeyBinding::kAlt | KeyBinding::kWin;

// The action key, the four arrows and the six application buttons (0xC1-0xC6).
bool IsBasicButton(uint16_t key);

struct KeyClaim {
    uint16_t key = 0;
    uint8_t modifiers = 0;   // kKeyModifierMask bits
    bool operator==(const KeyClaim&) const = default;
};

struct KeyDecision {
    enum Action : uint8_t {
        kNothing,       // dropped
        kPost,          // run `command`
        kHoldMessage,   // show "Hold on" / "Hold off" for a moment
    };
    Action action = kNothing;
    uint16_t command = 0;
    // A bound button was pressed whose command is not a display switch: with "DispAutoOn" the
    // display turns on.
    bool wakeDisplay = false;
    bool operator==(const KeyDecision&) const = default;
};

// How a press reaching the window is taken.
enum class KeyTake : uint8_t {
    kPass,      // not a button: the focused widget gets it
    kSwallow,   // taken, nothing happens (an auto-repeat, any key on the locked window)
    kHandle,    // a button: Handle() says what it does
};

class KeyRouter {
public:
    // The map belongs to the settings and may be replaced while the router lives.
    explicit KeyRouter(const KeyMap& map) : map_(map) {}

    // The claimed keys in claim order, each key once.
    std::vector<KeyClaim> Claims(bool hold) const;
    bool Claimed(uint16_t key, uint8_t modifiers, bool hold) const;

    // A press inside the window. A locked window takes every key (a fresh press is handled, so
    // it either passes the lock or shows why not); otherwise only claimed keys are taken, and an
    // auto-repeat of one gives nothing: holding a button down runs its command once.
    KeyTake Take(uint16_t key, uint8_t modifiers, bool autoRepeat, bool hold) const;

    // A button pressed. restricted: a menu or popup is open, or the window is locked.
    KeyDecision Handle(uint16_t key, bool hold, bool restricted) const;

    // The keys to hold system-wide while no window of the player is active. With "ReleaseKeyMap"
    // on and hold off, only the "Show/Hide" key (no modifiers), so it can bring the player back,
    // and only while the window can take it. Otherwise the buttons that can still do something
    // from there: with hold off every binding; with hold on the bindings of non-basic keys and
    // the display and hold switches (an unbound basic key would only show the hold message, and
    // is left to the programs in front).
    std::vector<KeyClaim> BackgroundClaims(bool hold, bool releaseKeyMap, bool windowEnabled) const;

    // Commands that still pass while a menu is open or the window is locked.
    static bool PassesLock(uint16_t command);

private:
    const KeyMap& map_;
};

}  // namespace tl
