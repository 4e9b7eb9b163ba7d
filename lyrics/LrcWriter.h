#pragma once
// The LRC file the program writes: FF FE (the UTF-16 little-endian byte-order mark), then one line
// per cue, "[mm:ss.xx]TEXT" or "[mm:ss.xx]TEXT`COMPARISON", each ended by a line feed alone. No
// information tags and no offset tag: written times already hold any offset that was read.
#include <string>
#include <vector>

#include "lyrics/LyricTypes.h"

namespace tl {

class LyricsDocument;

struct TimedLine {
    double start = 0.0;
    const LyricLine* line = nullptr;  // not owned; a null line is written as an empty text
    // Added to the line's word tags ("<mm:ss.xx>") as it is written: a line that several cues
    // name is written once per cue, each copy with the tags that cue sings.
    double wordShift = 0.0;
};

// One line as the writer writes it, without its line feed.
std::u16string FormatLrcLine(double start, const LyricLine& line, double wordShift = 0.0);

// The whole file as bytes.
std::string LrcFileBytes(const std::vector<TimedLine>& lines);

// The cues of a document in cue order, each with its own time.
std::vector<TimedLine> DocumentTimedLines(const LyricsDocument& document);

// Creates or replaces the file at path in one step (a crash leaves the old file whole). False when
// it cannot be written; callers that follow the program's rules ignore that silently.
bool WriteLrcFile(const std::u16string& path, const std::vector<TimedLine>& lines);

}  // namespace tl
