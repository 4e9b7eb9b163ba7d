#pragma once
// The lyrics commands that need no window: move every line half a second earlier ("Lyrics
// Forward 0.5s") or later ("Lyrics Backward 0.5s"). In memory only; nothing is written, and loading
// the track's lyrics again gives the file's times. Both do nothing while no lyrics are loaded.
// User-interface thread, like the document.
#include <cstdint>

namespace tl {

class LyricsDocument;

inline constexpr uint16_t kCmdLyricsForward = 40126;
inline constexpr uint16_t kCmdLyricsBackward = 40127;
inline constexpr double kLyricsShiftStep = 0.5;  // seconds per command

void LyricsForward(LyricsDocument& document);   // every cue 0.5 s earlier
void LyricsBackward(LyricsDocument& document);  // every cue 0.5 s later

// Runs one of the two commands; false when the id is neither (the caller handles it).
bool RunLyricsCommand(LyricsDocument& document, uint16_t commandId);

}  // namespace tl
