#pragma once
// Command ids the player core runs itself, beyond the playlist's transport and row commands
// (playlist/Playlist.h), and the volume step they use.
#include <cstdint>

namespace tl {

enum CoreCommand : uint16_t {
    kCmdVolumeUp = 122,
    kCmdVolumeDown = 124,
    kCmdAlwaysOnTop = 40020,
    kCmdOneSentence = 40106,
    kCmdScrollSentence = 40108,
    kCmdMultiSentence = 40110,
    kCmdMarkAB = 40112,
    kCmdLyricsForward = 40126,
    kCmdLyricsBackward = 40127,
    kCmdMarkSentence = 40138,
    // One per bookmark slot 0..7, as the "BookMark" menu generates them.
    kCmdBookmarkFirst = 20000,
    kCmdBookmarkLast = 20007,
};

// One step of the device volume (low word left, high word right), each channel on its own: up,
// the whole part of v + 1 + 1310.7, 65535 once that reaches 65535; down, the whole part of
// v + 1 - 1310.7, 0 once that is 0 or less.
uint32_t StepVolume(uint32_t volume, bool up);

// How far "Lyrics Forward 0.5s" and "Lyrics Backward 0.5s" move every line, in seconds.
constexpr double kLyricsShiftSeconds = 0.5;

}  // namespace tl
