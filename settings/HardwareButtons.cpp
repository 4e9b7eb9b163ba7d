/*
 * Searches the two constant tables in order for a key's shown name and for a command's row.
 */
#include "settings/HardwareButtons.h"

namespace tl {

std::u16string KeyName(uint16_t key) {
    if (key == kNoKey) return u"(None)";
    for (const HardwareButton& b : kHardwareButtons)
        if (b.key == key) return std::u16string(b.name);
    std::u16string name = u"APP ";
    // Digits are ASCII, so widening each one gives its UTF-16 character.
    for (char c : std::to_string(key)) name += char16_t(c);
    return name;
}

int AssignableRow(uint16_t command) {
    for (size_t i = 0; i < kAssignableCommands.size(); ++i)
        if (kAssignableCommands[i].id == command) return int(i);
    return -1;
}

}  // namespace tl
