#pragma once
// Command ids the main window runs itself (the rest go to the player core through the bridge).
#include <cstdint>

namespace tl {

enum WindowCommand : uint16_t {
    kCmdExit = 40004,
    kCmdLyricsMode = 40019,
    kCmdShowHide = 40034,
    kCmdPlay = 40069,
    kCmdShowPlaylist = 40077,
    kCmdShowLyrics = 40078,
    kCmdShowLyricsComparison = 40097,
    kCmdShowPlaylistLyrics = 40101,
    kCmdShowAll = 40104,
};

// The command of each display mode 0-4.
constexpr uint16_t kShowModeCommands[5] = {kCmdShowPlaylist, kCmdShowPlaylistLyrics, kCmdShowLyrics,
                                           kCmdShowLyricsComparison, kCmdShowAll};

// "Lyrics Mode": 1 -> 2 -> 3 -> 4 -> 0 -> 1; any other value -> 1.
constexpr int NextShowMode(int mode) {
    if (mode >= 1 && mode <= 3) return mode + 1;
    if (mode == 4) return 0;
    return 1;
}

}  // namespace tl
