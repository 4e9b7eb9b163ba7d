/*
 * Decides what a key press does from the key map and the hold state. Take first sorts a press into
 * pass, swallow or handle; a handled one goes to Handle, which looks up the key's first binding
 * and weighs its command against the lock. Claims backs Claimed, which Take asks only while hold
 * is off, and BackgroundClaims builds its own list. Nothing is cached, so a changed map counts
 * from the next call.
 */
#include "shell/KeyRouter.h"

#include <algorithm>

namespace tl {

namespace {

constexpr uint16_t kDisplayToggle = 100;
constexpr uint16_t kHoldToggle = 40092;
constexpr uint16_t kHoldDisplayToggle = 40096;

// Action, Left, Up, Right, Down, Button1-6. The handheld reports its application buttons with
// the Windows-key modifier; a desktop's launch keys come without one, so none is claimed here.
constexpr uint16_t kBasicButtons[] = {0x0D, 0x25, 0x26, 0x27, 0x28, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6};

constexpr uint16_t kLockPassing[] = {100,   122,   124,   40016, 40027, 40034, 40036,
                                     40037, 40038, 40074, 40075, 40092, 40096, 40098};

bool Switches(uint16_t command) {
    return command == kDisplayToggle || command == kHoldToggle || command == kHoldDisplayToggle;
}

// Compares keys only, not modifiers: 0x25 bound with Ctrl and later with Shift yields the single
// Ctrl claim.
void AddOnce(std::vector<KeyClaim>& claims, KeyClaim c) {
    const bool seen = std::any_of(claims.begin(), claims.end(), [&](const KeyClaim& o) { return o.key == c.key; });
    if (!seen) claims.push_back(c);
}

}  // namespace

bool IsBasicButton(uint16_t key) { return std::find(std::begin(kBasicButtons), std::end(kBasicButtons), key) != std::end(kBasicButtons); }

bool KeyRouter::PassesLock(uint16_t command) {
    return std::find(std::begin(kLockPassing), std::end(kLockPassing), command) != std::end(kLockPassing);
}

std::vector<KeyClaim> KeyRouter::Claims(bool hold) const {
    std::vector<KeyClaim> claims;
    if (hold)
        for (uint16_t key : kBasicButtons) AddOnce(claims, {key, 0});
    for (const KeyBinding& b : map_.Bindings()) {
        if (hold && IsBasicButton(b.key)) continue;
        AddOnce(claims, {b.key, uint8_t(b.flags & kKeyModifierMask)});
    }
    return claims;
}

bool KeyRouter::Claimed(uint16_t key, uint8_t modifiers, bool hold) const {
    if (key == 0) return false;
    const std::vector<KeyClaim> claims = Claims(hold);
    // Modifiers must match exactly, so a key bound with Ctrl is not claimed when pressed plain.
    return std::find(claims.begin(), claims.end(), KeyClaim{key, uint8_t(modifiers & kKeyModifierMask)}) != claims.end();
}

KeyTake KeyRouter::Take(uint16_t key, uint8_t modifiers, bool autoRepeat, bool hold) const {
    // No claim check under hold: even an unbound key reaches Handle, which answers it with the
    // hold message.
    if (hold) return autoRepeat || key == 0 ? KeyTake::kSwallow : KeyTake::kHandle;
    if (!Claimed(key, modifiers, false)) return KeyTake::kPass;
    return autoRepeat ? KeyTake::kSwallow : KeyTake::kHandle;
}

KeyDecision KeyRouter::Handle(uint16_t key, bool hold, bool restricted) const {
    const KeyBinding* b = map_.FindKey(key);
    if (!b) return hold ? KeyDecision{KeyDecision::kHoldMessage, 0, false} : KeyDecision{};
    if (restricted && !PassesLock(b->command)) return {};
    const bool wake = !(b->command == kDisplayToggle || b->command == kHoldDisplayToggle);
    // A command that passes the lock can still stop here: under hold, 0x25 bound to 40016 shows
    // the message, while bound to 40092 it is posted.
    if (hold && !Switches(b->command) && IsBasicButton(key)) return {KeyDecision::kHoldMessage, 0, wake};
    return {KeyDecision::kPost, b->command, wake};
}

std::vector<KeyClaim> KeyRouter::BackgroundClaims(bool hold, bool releaseKeyMap, bool windowEnabled) const {
    if (releaseKeyMap && !hold) {
        const int i = map_.ShowHideIndex();
        if (i < 0 || !windowEnabled) return {};
        return {{map_.Bindings()[size_t(i)].key, 0}};
    }
    // Also reached with releaseKeyMap set while hold is on.
    std::vector<KeyClaim> claims;
    for (const KeyBinding& b : map_.Bindings()) {
        // The first binding of a key decides what a press does.
        if (hold && IsBasicButton(b.key) && !Switches(map_.FindKey(b.key)->command)) continue;
        AddOnce(claims, {b.key, uint8_t(b.flags & kKeyModifierMask)});
    }
    return claims;
}

}  // namespace tl
