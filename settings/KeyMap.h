#pragma once
// The map of hardware buttons to commands: an ordered list of bindings, kept in the "Key"
// sub-key as "KeyVirt%d" (flags), "KeyCode%d" (virtual key) and "KeyCmd%d" (command id).
#include <cstdint>
#include <vector>

#include "settings/Registry.h"

namespace tl {

struct KeyBinding {
    static constexpr uint8_t kAlways = 0x01;
    static constexpr uint8_t kShift = 0x04;
    static constexpr uint8_t kCtrl = 0x08;
    static constexpr uint8_t kAlt = 0x10;
    static constexpr uint8_t kWin = 0x20;

    uint8_t flags = kAlways;
    uint16_t key = 0;        // virtual-key code as the handheld numbers them (0x0D Action ...)
    uint16_t command = 0;    // command id

    bool operator==(const KeyBinding&) const = default;
};

constexpr uint16_t kCommandPlayPause = 40027;
constexpr uint16_t kCommandRew = 40074;
constexpr uint16_t kCommandFF = 40075;
constexpr uint16_t kCommandShowHide = 40034;

class KeyMap {
public:
    static constexpr int kMaxBindings = 99;

    // The single binding used when the "Key" sub-key does not exist: Action -> Play/Pause.
    static KeyMap Default();
    // What the Buttons page's "Reset" gives: Action -> Play/Pause, Left -> Rew, Right -> FF.
    static KeyMap ResetBindings();

    // A missing sub-key gives Default(). Otherwise bindings 0..98 are read; one whose three
    // values are not all present (as numbers) is skipped, so gaps are allowed. Flags keep their
    // low 8 bits, key and command their low 16.
    void Load(const Registry& registry);
    // Deletes the sub-key with its values, creates it again and writes the bindings numbered
    // from 0 (at most 99: no more could be read back).
    void Save(Registry& registry) const;

    // Replaces the bindings (the Buttons page's Apply).
    void Assign(std::vector<KeyBinding> bindings);
    const std::vector<KeyBinding>& Bindings() const { return bindings_; }
    // The first binding whose command is Show/Hide; -1 when none.
    int ShowHideIndex() const { return showHide_; }
    // The first binding for key (modifiers are not compared); null when none.
    const KeyBinding* FindKey(uint16_t key) const;

    bool operator==(const KeyMap& o) const { return bindings_ == o.bindings_; }

private:
    void FindShowHide();

    std::vector<KeyBinding> bindings_;
    int showHide_ = -1;
};

}  // namespace tl
