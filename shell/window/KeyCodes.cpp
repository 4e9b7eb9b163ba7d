/*
 * Translates a Qt key event's key and modifiers into the code and flag byte that KeyInput hands to
 * its router. Digits, letters and function keys run in unbroken sequences in both numberings, so
 * they are computed; other keys are found by a linear search of two tables. Qt gives plus, minus
 * and similar keys one value wherever they sit, and only KeypadModifier sets the number pad's
 * apart, so its table is searched before the general one. Both functions are pure and share no
 * state.
 */
#include "shell/window/KeyCodes.h"

#include "settings/KeyMap.h"

namespace tl {

namespace {

struct KeyPair {
    int qt;
    uint16_t vk;
};

// Several Qt keys may share one code: Qt reports Shift+Tab as Backtab, yet both rows give 0x09,
// and the shift itself travels in the modifier flags. Keep each Qt key to a single row, since the
// search stops at the first match and a second row would never be reached.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09}, {Qt::Key_Backtab, 0x09}, {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D}, {Qt::Key_Pause, 0x13}, {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, 0x1B}, {Qt::Key_Space, 0x20}, {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23}, {Qt::Key_Home, 0x24}, {Qt::Key_Left, 0x25}, {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27}, {Qt::Key_Down, 0x28}, {Qt::Key_Select, 0x29}, {Qt::Key_Printer, 0x2A},
    {Qt::Key_Execute, 0x2B}, {Qt::Key_Print, 0x2C}, {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F}, {Qt::Key_Menu, 0x5D}, {Qt::Key_Sleep, 0x5F}, {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
    // Browser and media keys.
    {Qt::Key_Back, 0xA6}, {Qt::Key_Forward, 0xA7}, {Qt::Key_Refresh, 0xA8}, {Qt::Key_Stop, 0xA9},
    {Qt::Key_Search, 0xAA}, {Qt::Key_Favorites, 0xAB}, {Qt::Key_HomePage, 0xAC},
    {Qt::Key_VolumeMute, 0xAD}, {Qt::Key_VolumeDown, 0xAE}, {Qt::Key_VolumeUp, 0xAF},
    {Qt::Key_MediaNext, 0xB0}, {Qt::Key_MediaPrevious, 0xB1}, {Qt::Key_MediaStop, 0xB2},
    {Qt::Key_MediaPlay, 0xB3}, {Qt::Key_MediaPause, 0xB3}, {Qt::Key_MediaTogglePlayPause, 0xB3},
    {Qt::Key_LaunchMail, 0xB4}, {Qt::Key_LaunchMedia, 0xB5}, {Qt::Key_Launch0, 0xB6},
    // The application buttons.
    {Qt::Key_Launch1, 0xC1}, {Qt::Key_Launch2, 0xC2}, {Qt::Key_Launch3, 0xC3}, {Qt::Key_Launch4, 0xC4},
    {Qt::Key_Launch5, 0xC5}, {Qt::Key_Launch6, 0xC6}, {Qt::Key_Launch7, 0xC7}, {Qt::Key_Launch8, 0xC8},
    {Qt::Key_Launch9, 0xC9}, {Qt::Key_LaunchA, 0xCA}, {Qt::Key_LaunchB, 0xCB}, {Qt::Key_LaunchC, 0xCC},
    {Qt::Key_LaunchD, 0xCD},
    // Punctuation by the key that carries it on a US layout, shifted or not.
    {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Colon, 0xBA}, {Qt::Key_Equal, 0xBB}, {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC}, {Qt::Key_Less, 0xBC}, {Qt::Key_Minus, 0xBD}, {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE}, {Qt::Key_Greater, 0xBE}, {Qt::Key_Slash, 0xBF}, {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_Bar, 0xDC}, {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_QuoteDbl, 0xDE},
    // Shifted digits.
    {Qt::Key_ParenRight, 0x30}, {Qt::Key_Exclam, 0x31}, {Qt::Key_At, 0x32}, {Qt::Key_NumberSign, 0x33},
    {Qt::Key_Dollar, 0x34}, {Qt::Key_Percent, 0x35}, {Qt::Key_AsciiCircum, 0x36}, {Qt::Key_Ampersand, 0x37},
    {Qt::Key_Asterisk, 0x38}, {Qt::Key_ParenLeft, 0x39},
};

// The number pad's own keys.
constexpr KeyPair kKeypad[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B}, {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};

}  // namespace

uint16_t VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers & Qt::KeypadModifier;
    // The digit 5 becomes 0x35 on the main keys and 0x65 on the number pad.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return uint16_t((keypad ? 0x60 : 0x30) + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return uint16_t(0x41 + (qtKey - Qt::Key_A));
    // F1 gives 0x70 and F24 gives 0x70 + 23 = 0x87.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return uint16_t(0x70 + (qtKey - Qt::Key_F1));
    // A pad key without a row of its own goes on to the general table, so the pad's Enter still
    // gives 0x0D. Searched the other way round, the pad's plus would come out as 0xBB instead of
    // 0x6B.
    if (keypad)
        for (const KeyPair& k : kKeypad)
            if (k.qt == qtKey) return k.vk;
    for (const KeyPair& k : kKeys)
        if (k.qt == qtKey) return k.vk;
    return 0;
}

// The flags add up, so Ctrl+Shift sets two of them. Modifiers without a binding flag,
// KeypadModifier among them, are dropped here.
uint8_t ModifierFlagsFromQt(Qt::KeyboardModifiers modifiers) {
    uint8_t flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= KeyBinding::kShift;
    if (modifiers & Qt::ControlModifier) flags |= KeyBinding::kCtrl;
    if (modifiers & Qt::AltModifier) flags |= KeyBinding::kAlt;
    if (modifiers & Qt::MetaModifier) flags |= KeyBinding::kWin;
    return flags;
}

}  // namespace tl
