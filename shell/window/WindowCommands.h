#pragma once
// Command ids the main window runs itself (the rest go to the player core through the bridge).
#include <cstdint>

#include "shell/Commands.h"

namespace tl {

enum WindowCommand : uint16_t {
    kCmdDisplayPower = 100,
    kCmdShowMenu = 104,
    kCmdAddFile = 40002,
    kCmdAbout = 40003,
    kCmdExit = 40004,
    kCmdEffects = 40009,
    kCmdOptions = 40010,
    kCmdOpenUrl = 40011,
    kCmdModifyPlaylist = 40015,
    kCmdOpenFile = 40018,
    kCmdLyricsMode = 40019,
    kCmdShowHide = 40034,
    kCmdPlay = 40069,
    kCmdSleepTimer = 40073,
    kCmdShowPlaylist = 40077,
    kCmdShowLyrics = 40078,
    kCmdModeMenu = 40079,
    kCmdHold = 40092,
    kCmdHoldDisplay = 40096,
    kCmdShowLyricsComparison = 40097,
    kCmdPlayStop = 40098,
    kCmdShowPlaylistLyrics = 40101,
    kCmdShowAll = 40104,
    kCmdDownloadLyrics = 40109,
    kCmdManageBookmarks = 40141,
    kCmdBacklight = 40152,
    kCmdLyricsEditor = 40157,
};

// The command of each sentence mode 0-2 (one sentence, scroll, multi-sentence).
constexpr uint16_t kSentenceModeCommands[3] = {kCmdOneSentence, kCmdScrollSentence, kCmdMultiSentence};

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
