/*
 * Turns a key map into an editable table and back. Bindings are sorted by command into fixed rows
 * or a list kept aside, the edits work on those two lists only, and ToKeyMap joins them into a new
 * map. The map given to the constructor is not changed by them.
 */
#include "settings/ButtonAssignments.h"

#include <algorithm>

namespace tl {

namespace {

void Place(std::vector<KeyBinding>& rows, std::vector<KeyBinding>& unlisted, const KeyBinding& b) {
    const int row = AssignableRow(b.command);
    if (row >= 0) rows[size_t(row)] = b;
    else unlisted.push_back(b);
}

}  // namespace

ButtonAssignments::ButtonAssignments(const KeyMap& map) {
    rows_.reserve(kAssignableCommands.size());
    for (const AssignableCommand& c : kAssignableCommands) rows_.push_back({KeyBinding::kAlways, kNoKey, c.id});
    for (const KeyBinding& b : map.Bindings()) Place(rows_, unlisted_, b);
}

void ButtonAssignments::Assign(int row, uint8_t flags, uint16_t key) {
    if (row < 0 || row >= RowCount() || key == kNoKey) return;
    // The key is taken from rows and kept bindings before it is stored, so a row that already held
    // it loses it here and gets it back below.
    for (KeyBinding& other : rows_)
        if (other.key == key) other.key = kNoKey;
    std::erase_if(unlisted_, [key](const KeyBinding& b) { return b.key == key; });
    KeyBinding& b = rows_[size_t(row)];
    b.flags = uint8_t(flags | KeyBinding::kAlways);
    b.key = key;
}

void ButtonAssignments::Clear(int row) {
    if (row < 0 || row >= RowCount()) return;
    rows_[size_t(row)].key = kNoKey;
    rows_[size_t(row)].flags = KeyBinding::kAlways;
}

void ButtonAssignments::Reset() {
    for (KeyBinding& b : rows_) b = {KeyBinding::kAlways, kNoKey, b.command};
    unlisted_.clear();
    // Place touches only the rows of the commands it is given, here 0, 4 and 5, so the others must
    // already be empty.
    const KeyMap reset = KeyMap::ResetBindings();
    for (const KeyBinding& b : reset.Bindings()) Place(rows_, unlisted_, b);
}

KeyMap ButtonAssignments::ToKeyMap() const {
    std::vector<KeyBinding> out;
    for (const KeyBinding& b : rows_)
        if (b.key != kNoKey) out.push_back(b);
    out.insert(out.end(), unlisted_.begin(), unlisted_.end());
    KeyMap map;
    map.Assign(std::move(out));
    return map;
}

}  // namespace tl
