/*
 * Maps two command ids onto ShiftAll with a negative or positive step; a true result means the id
 * was recognised, even if nothing was shifted.
 */
#include "lyrics/LyricsCommands.h"

#include "lyrics/LyricsDocument.h"

namespace tl {

void LyricsForward(LyricsDocument& document) { document.ShiftAll(-kLyricsShiftStep); }

void LyricsBackward(LyricsDocument& document) { document.ShiftAll(kLyricsShiftStep); }

bool RunLyricsCommand(LyricsDocument& document, uint16_t commandId) {
    switch (commandId) {
    case kCmdLyricsForward: LyricsForward(document); return true;
    case kCmdLyricsBackward: LyricsBackward(document); return true;
    default: return false;
    }
}

}  // namespace tl
