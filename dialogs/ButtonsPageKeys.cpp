/*
 * Translates Qt key codes and modifiers into the numbers and flags of a key binding. Digits,
 * letters and function keys are computed from their position in a range; other keys are looked up
 * in a table. Both functions depend on their argument alone and keep no state.
 */
#include "dialogs/ButtonsPageKeys.h"

#include "settings/HardwareButtons.h"
#include "settings/KeyMap.h"

namespace tl {

namespace {

// The Qt side is an int because codes such as Qt::Key_Left do not fit in 16 bits.
struct KeyPair {
    int qt;
    uint16_t vk;
};

// Several Qt keys may share one number: Return, Enter and Select all give 0x0D. The table
// therefore cannot be read backwards to a single key.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},        {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},     {Qt::Key_Select, 0x0D},     {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},  {Qt::Key_Escape, 0x1B},     {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22},   {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},      {Qt::Key_Left, 0x25},       {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},     {Qt::Key_Down, 0x28},       {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},     {Qt::Key_Menu, 0x5D},
    {Qt::Key_NumLock, 0x90},   {Qt::Key_ScrollLock, 0x91}, {Qt::Key_Back, 0xA6},
    {Qt::Key_Forward, 0xA7},   {Qt::Key_VolumeMute, 0xAD}, {Qt::Key_VolumeDown, 0xAE},
    {Qt::Key_VolumeUp, 0xAF},  {Qt::Key_MediaNext, 0xB0},  {Qt::Key_MediaPrevious, 0xB1},
    {Qt::Key_MediaStop, 0xB2}, {Qt::Key_MediaPlay, 0xB3},  {Qt::Key_MediaPause, 0xB3},
    {Qt::Key_MediaTogglePlayPause, 0xB3},
};

}  // namespace

uint16_t VirtualKeyOf(int qtKey) {
    // The three ranges run without gaps on both sides, so an offset is enough: 7 gives 0x37, C
    // gives 0x43, F5 gives 0x74.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return uint16_t(0x30 + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return uint16_t(0x41 + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return uint16_t(0x70 + (qtKey - Qt::Key_F1));
    for (const KeyPair& k : kKeys)
        if (k.qt == qtKey) return k.vk;
    // A key in neither the ranges nor the table, such as the comma, gives kNoKey.
    return kNoKey;
}

uint8_t BindingFlagsOf(Qt::KeyboardModifiers modifiers) {
    // kAlways is set even with no modifier held; Ctrl+Shift adds kShift and kCtrl to it. Other
    // modifiers, such as the keypad's, are ignored.
    uint8_t flags = KeyBinding::kAlways;
    if (modifiers & Qt::ShiftModifier) flags |= KeyBinding::kShift;
    if (modifiers & Qt::ControlModifier) flags |= KeyBinding::kCtrl;
    if (modifiers & Qt::AltModifier) flags |= KeyBinding::kAlt;
    if (modifiers & Qt::MetaModifier) flags |= KeyBinding::kWin;
    return flags;
}

}  // namespace tl
