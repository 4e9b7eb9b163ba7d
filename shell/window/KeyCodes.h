#pragma once
// Qt's keys as the key map numbers them: the handheld's virtual-key codes (Return 0x0D, the
// arrows 0x25-0x28, digits and letters by their characters, F1-F24 0x70-0x87, the media keys
// 0xAD-0xB3, the launch keys 1-9 and A-D as the application buttons 0xC1-0xCD), and Qt's
// modifiers as a binding's flags.
#include <Qt>
#include <cstdint>

namespace tl {

// 0 for a key the map has no number for (the modifier keys themselves, most symbols).
uint16_t VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
// Shift, Ctrl, Alt and Meta as KeyBinding::kShift, kCtrl, kAlt and kWin.
uint8_t ModifierFlagsFromQt(Qt::KeyboardModifiers modifiers);

}  // namespace tl
