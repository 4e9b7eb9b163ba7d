#pragma once
// Prints lyrics as they are sung, for the headless player: walks the cue list of a LyricsDocument
// itself (not the view's window), so no line is lost when playback runs faster than real time.
//
// API (toolkit-free; one walker per player, used on the thread that owns the document):
//   CueWalker walker;
//   walker.Reset();                          // a new track was opened (also automatic: the walker
//                                            // starts over when the document was reloaded)
//   for (auto& line : walker.Advance(doc, positionMs)) print(line);
//                                            // every cue not yet printed whose start is at or
//                                            // before positionMs, in cue order
//   for (auto& line : walker.Flush(doc, durationMs)) print(line);
//                                            // at a normal end of the track: every cue not yet
//                                            // printed that starts before durationMs; later calls
//                                            // print nothing until the next Reset or reload
//   FormatCueLine(start, line, wordShift)    // "[mm:ss.xx]TEXT" or "[mm:ss.xx]TEXT`COMPARISON":
//                                            // the LRC writer's line without the line-end
//                                            // characters a ".txt" line keeps; word tags kept,
//                                            // moved by wordShift as the writer moves them
// A document that is not loaded prints nothing. Lines come back as UTF-16; the caller converts
// them for its output.
#include <cstdint>
#include <string>
#include <vector>

#include "lyrics/LyricTypes.h"

namespace tl {

class LyricsDocument;

std::u16string FormatCueLine(double start, const LyricLine& line, double wordShift = 0.0);

class CueWalker {
public:
    void Reset();
    std::vector<std::u16string> Advance(const LyricsDocument& document, int64_t positionMs);
    std::vector<std::u16string> Flush(const LyricsDocument& document, int64_t durationMs);

private:
    // Prints cue after cue while `due` says so.
    template <typename Due>
    std::vector<std::u16string> Walk(const LyricsDocument& document, Due due);

    const LyricsDocument* document_ = nullptr;
    uint64_t generation_ = 0;
    int next_ = 0;        // cues before this one are printed
    bool flushed_ = false;
};

}  // namespace tl
