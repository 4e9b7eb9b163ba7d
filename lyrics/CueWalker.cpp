/*
 * Turns a loaded document's cues into printable lines, handing them out in order as playback moves
 * on. Advance and Flush differ mainly in the test they pass to Walk, which keeps its place in
 * next_ between calls. Walk compares the document's address and generation with the remembered
 * ones, so a reload starts it again from the first cue without a call to Reset.
 */
#include "lyrics/CueWalker.h"

#include "lyrics/LrcWriter.h"
#include "lyrics/LyricsDocument.h"

namespace tl {

namespace {
std::u16string WithoutLineEnd(std::u16string s) {
    while (!s.empty() && (s.back() == u'\n' || s.back() == u'\r')) s.pop_back();
    return s;
}
}  // namespace

std::u16string FormatCueLine(double start, const LyricLine& line, double wordShift) {
    LyricLine printed{WithoutLineEnd(line.text), std::nullopt};
    if (line.comparison) printed.comparison = WithoutLineEnd(*line.comparison);
    return FormatLrcLine(start, printed, wordShift);
}

void CueWalker::Reset() {
    document_ = nullptr;
    next_ = 0;
    flushed_ = false;
}

template <typename Due>
std::vector<std::u16string> CueWalker::Walk(const LyricsDocument& document, Due due) {
    if (document_ != &document || generation_ != document.Generation()) {
        Reset();
        document_ = &document;
        generation_ = document.Generation();
    }
    std::vector<std::u16string> out;
    if (flushed_ || !document.Loaded()) return out;
    // Stops at the first cue that is not due, so it relies on the cues being in start order.
    while (next_ < document.CueCount() && due(document.CueTime(next_))) {
        const double start = document.CueTime(next_);
        const LyricLine& line = document.CueLine(next_);
        out.push_back(FormatCueLine(start, line, document.WordTagShift(&line, start)));
        ++next_;
    }
    return out;
}

std::vector<std::u16string> CueWalker::Advance(const LyricsDocument& document, int64_t positionMs) {
    // The same seconds the lyrics view computes from the engine's position.
    const double t = static_cast<double>(positionMs) * 0.001;
    return Walk(document, [t](double start) { return start <= t; });
}

std::vector<std::u16string> CueWalker::Flush(const LyricsDocument& document, int64_t durationMs) {
    const double end = static_cast<double>(durationMs) * 0.001;
    std::vector<std::u16string> out = Walk(document, [end](double start) { return start < end; });
    // Set after Walk, because Walk returns nothing once this is true and clears it when it meets a
    // new generation.
    flushed_ = true;
    return out;
}

}  // namespace tl
