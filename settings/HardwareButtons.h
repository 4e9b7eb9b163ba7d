#pragma once
// The tables behind the key map's editing: the hardware buttons with their names, the commands a
// button may be given (in the order the "Buttons" page lists them) and a key's shown name.
// Virtual-key numbers are the handheld's, as the key map stores them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tl {

// The key of a row that has none.
constexpr uint16_t kNoKey = 0xFFFF;

struct HardwareButton {
    std::u16string_view name;
    uint8_t modifiers;   // hot-key modifiers: 8 the Windows key
    uint16_t key;
};

// Rows 0 to 10 are the basic buttons (Action, the four arrows, Button1 to Button6); the remote
// keys follow, some of them under two numbers.
inline constexpr int kBasicButtonCount = 11;
inline constexpr std::array<HardwareButton, 22> kHardwareButtons{{
    {u"Action", 0, 0x0D},  {u"Left", 0, 0x25},    {u"Up", 0, 0x26},      {u"Right", 0, 0x27},
    {u"Down", 0, 0x28},    {u"Button1", 8, 0xC1}, {u"Button2", 8, 0xC2}, {u"Button3", 8, 0xC3},
    {u"Button4", 8, 0xC4}, {u"Button5", 8, 0xC5}, {u"Button6", 8, 0xC6}, {u"Remote1", 8, 0xCA},
    {u"Remote2", 8, 0xCB}, {u"Remote3", 8, 0xCC}, {u"Remote4", 8, 0xCD}, {u"Remote1", 0, 0x8E},
    {u"Remote2", 0, 0x8D}, {u"Remote3", 0, 0x8B}, {u"Remote4", 0, 0x8A}, {u"Remote5", 0, 0x8C},
    {u"Remote6", 0, 0x89}, {u"Remote7", 0, 0x88},
}};

// "(None)" for kNoKey, the first hardware button with that key (modifiers not compared), else
// "APP " and the key's decimal number.
std::u16string KeyName(uint16_t key);

struct AssignableCommand {
    uint16_t id;
    std::u16string_view label;
};

inline constexpr std::array<AssignableCommand, 27> kAssignableCommands{{
    {40027, u"Play/Pause"},
    {40098, u"Play/Stop"},
    {40036, u"Stop"},
    {40037, u"Previous"},
    {40074, u"Rew"},
    {40075, u"FF"},
    {40038, u"Next"},
    {40016, u"Repeat"},
    {40018, u"Open File"},
    {40011, u"Open URL"},
    {40002, u"Add File"},
    {40015, u"Modify Playlist"},
    {40001, u"Save Playlist"},
    {40009, u"Effects"},
    {122, u"Volume up"},
    {124, u"Volume down"},
    {40019, u"Lyrics Mode"},
    {40112, u"Mark A-B"},
    {40138, u"Mark Sentence"},
    {40126, u"Lyrics Forward 0.5s"},
    {40127, u"Lyrics Backward 0.5s"},
    {40152, u"Turn on/off Backlight"},
    {40034, u"Show/Hide"},
    {100, u"Display on/off"},
    {40092, u"Hold on/off"},
    {40096, u"Hold & Display on/off"},
    {40004, u"Exit"},
}};

// The row of a command on the "Buttons" page; -1 when the page does not list it.
int AssignableRow(uint16_t command);

// Seconds of inactivity the "Display" page offers before the display turns off; 0 is never.
inline constexpr std::array<int, 11> kDisplayAutoOffChoices{0, 5, 10, 15, 20, 30, 60, 90, 120, 180, 300};

}  // namespace tl
