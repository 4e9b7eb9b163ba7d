#pragma once
// What a key press on the "Buttons" page stores: the handheld's virtual-key number of a Qt key
// and the binding flags of the held modifiers.
#include <QKeyEvent>
#include <cstdint>

namespace tl {

// Return, the arrows, letters, digits, function, editing and media keys; kNoKey (0xFFFF) for a
// key that has no number (a modifier alone, punctuation, an unknown key).
uint16_t VirtualKeyOf(int qtKey);
// 0x01 always, with 0x04 Shift, 0x08 Ctrl, 0x10 Alt, 0x20 the Windows (Meta) key.
uint8_t BindingFlagsOf(Qt::KeyboardModifiers modifiers);

}  // namespace tl
