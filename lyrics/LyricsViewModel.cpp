#include "lyrics/LyricsViewModel.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "lyrics/LyricsDocument.h"

namespace tl {

namespace {
constexpr int kStopped = 0;
// A cursor query only when the position moved on by more than 0 and at most this many seconds.
constexpr double kCursorStep = 1.0;
}  // namespace

LyricsViewModel::LyricsViewModel(LyricsDocument& document)
    : document_(document), generation_(document.Generation()) {}

void LyricsViewModel::SetSentenceMode(int mode) { sentenceMode_ = (mode >= 0 && mode <= 2) ? mode : 2; }

bool LyricsViewModel::Loaded() const { return document_.Loaded(); }

bool LyricsViewModel::Update(int64_t positionMs, int state) {
    const double p = static_cast<double>(positionMs) * 0.001;
    bool repaint = false;
    if (p != last_ && state != kStopped && showMode_ != 0) {
        const double d = p - last_;
        const bool fromCursor = d > 0.0 && d <= kCursorStep;
        const LyricWindow* window = nullptr;
        if (sentenceMode_ == 0)
            window = fromCursor ? document_.FindCurrentLineFromCursor(p) : document_.FindCurrentLine(p);
        else
            window = fromCursor ? document_.FindWindowFromCursor(p) : document_.FindWindow(p);
        if (window) repaint = true;
        last_ = p;
    }
    // A new state (the "not found" and "welcome" texts follow it, also into Stopped) or new lyrics
    // repaint even when no query ran.
    if (state != state_ || document_.Generation() != generation_) repaint = true;
    state_ = state;
    generation_ = document_.Generation();
    return repaint;
}

std::optional<LyricsViewModel::Line> LyricsViewModel::SlotLine(int slot) const {
    if (slot < 0 || slot >= kWindowSlots) return std::nullopt;
    const LyricWindowSlot& s = document_.Window().slots[static_cast<size_t>(slot)];
    if (!s.line) return std::nullopt;
    Line out;
    out.text = ReadWordTags(s.line->text);
    if (s.line->comparison) {
        out.comparison = ReadWordTags(*s.line->comparison);
        out.hasComparison = true;
    }
    out.start = s.start;
    return out;
}

int LyricsViewModel::ScrollTop(int anchor, int currentHeight) const {
    const LyricWindow& w = document_.Window();
    const LyricWindowSlot& current = w.slots[kCurrentSlot];
    const LyricWindowSlot& next = w.slots[kCurrentSlot + 1];
    // No next line: the last line rests at the anchor (the time to the next start is unknown).
    if (!current.line || !next.line || next.start == current.start) return anchor;
    const double top = anchor + (last_ - current.start) * currentHeight / (current.start - next.start);
    if (!std::isfinite(top)) return anchor;
    // Far outside the pane is as good as any further; keeps the conversion defined.
    const double low = static_cast<double>(INT_MIN / 4);
    return static_cast<int>(std::trunc(std::clamp(top, low, static_cast<double>(anchor))));
}

std::optional<size_t> LyricsViewModel::SungLength(bool comparison) const {
    const LyricWindowSlot& current = document_.Window().slots[kCurrentSlot];
    if (!current.line) return std::nullopt;
    if (comparison && !current.line->comparison) return std::nullopt;
    const TaggedText tagged = ReadWordTags(comparison ? *current.line->comparison : current.line->text);
    if (tagged.words.empty()) return std::nullopt;
    const double shift = document_.WordTagShift(current.line, current.start);
    return tl::SungLength(tagged, last_, current.start, shift);
}

}  // namespace tl
