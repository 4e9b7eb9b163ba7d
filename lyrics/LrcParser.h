#pragma once
// The two lyrics readers: LRC (time-tagged lines) and plain text (lines three seconds apart).
// Both read through a LyricsLineReader and fill a LyricsContent; the document adopts it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "lyrics/LyricTypes.h"
#include "lyrics/LyricsLines.h"

namespace tl {

struct LyricsContent {
    std::vector<LyricLine> lines;  // in reading order
    std::vector<LyricCue> cues;    // by start time, equal times in reading order; no end marker
    double offset = 0.0;           // the last "offset:" tag read, in seconds
};

// The line an LRC line's text makes: text and comparison text are the first two non-empty pieces
// between "`" separators; a text without any piece becomes " ".
LyricLine MakeLrcLine(std::u16string_view text);

// LRC: every "[time]" tag of a line makes a cue naming that line (at the tag's time minus the offset
// then in force); "[offset:ms]" sets the offset for the cues read after it; other bracketed words
// are dropped; the rest of the line is its text, split at "`" into text and comparison text. Lines
// without a time tag leave no trace.
void ParseLrc(LyricsLineReader& reader, LyricsContent& content);

// Plain text: every read makes one line (its text exactly as read, line end included; " " for an
// empty read) with one cue at 3 s times the number of lines before it.
void ParsePlainText(LyricsLineReader& reader, LyricsContent& content);

enum class LyricsFileKind { Lrc, PlainText };

// The bytes of a whole lyrics file, read in Unicode or multi-byte mode as the file's first bytes say.
LyricsContent ParseLyricsBytes(std::string_view fileBytes, LyricsFileKind kind, uint32_t codePage);

}  // namespace tl
