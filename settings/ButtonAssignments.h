#pragma once
// The "Buttons" page's working copy of the key map: one row per assignable command (the order of
// kAssignableCommands), each with at most one key. Bindings of commands the page does not list
// are kept aside and written back, so editing the page never drops them unseen.
//
// A key is held by one binding only: the window runs the first binding of a pressed key without
// comparing modifiers, so a second binding of the same key could never run.
#include <vector>

#include "settings/HardwareButtons.h"
#include "settings/KeyMap.h"

namespace tl {

class ButtonAssignments {
public:
    // Every row starts without a key; then each binding of the map goes to its command's row in
    // map order (a command bound twice shows its last key).
    explicit ButtonAssignments(const KeyMap& map);

    static int RowCount() { return int(kAssignableCommands.size()); }
    // The row's binding: its command, and kNoKey when it has no key. row must be valid.
    const KeyBinding& Row(int row) const { return rows_[size_t(row)]; }

    // The row takes the key with these flags (kAlways is always added); whatever else held the
    // key loses it. Rows out of range are ignored.
    void Assign(int row, uint8_t flags, uint16_t key);
    // "Un-map": the row has no key.
    void Clear(int row);
    // "Reset": Action -> Play/Pause, Left -> Rew, Right -> FF and nothing else.
    void Reset();

    // The rows that have a key in row order, then the kept bindings of unlisted commands.
    KeyMap ToKeyMap() const;

private:
    std::vector<KeyBinding> rows_;
    std::vector<KeyBinding> unlisted_;
};

}  // namespace tl
