#include "lyrics/LyricsDocument.h"

#include <algorithm>
#include <cmath>

#include "lyrics/LyricsLines.h"

namespace tl {

namespace {
constexpr LyricCue kEndMarker{0, kEndMarkerTime};
}

LyricsDocument::LyricsDocument() = default;

bool LyricsDocument::LoadForTrack(const std::u16string& trackPath, const LyricsOptions& options) {
    Clear();
    std::string bytes;
    const std::u16string lrcPath = LyricsPathForTrack(trackPath, options);
    if (!trackPath.empty() && ReadLyricsFile(lrcPath, bytes)) {
        LoadFromBytes(bytes, LyricsFileKind::Lrc, options.codePage);
        return true;
    }
    if (!trackPath.empty() && ReadLyricsFile(PlainTextLyricsPath(lrcPath), bytes)) {
        LoadFromBytes(bytes, LyricsFileKind::PlainText, options.codePage);
        return true;
    }
    cues_.push_back(kEndMarker);
    lines_.push_back(LyricLine{});
    cursor_ = 0;
    return false;
}

void LyricsDocument::LoadFromBytes(std::string_view fileBytes, LyricsFileKind kind, uint32_t codePage) {
    Clear();
    LyricsContent content = ParseLyricsBytes(fileBytes, kind, codePage);
    lines_ = std::move(content.lines);
    cues_ = std::move(content.cues);
    cues_.push_back(kEndMarker);
    offset_ = content.offset;
    loaded_ = true;
    cursor_ = 0;
}

void LyricsDocument::Clear() {
    cues_ = {};
    lines_ = {};
    offset_ = 0.0;
    cursor_ = 0;
    loaded_ = false;
    window_ = LyricWindow{};
    ++generation_;
}

size_t LyricsDocument::FirstCueAfter(size_t from, double t) const {
    // The cues are sorted, so the first cue that starts after t is a binary search away; it is the
    // same cue a walk from `from` would meet first.
    auto it = std::upper_bound(cues_.begin() + static_cast<std::ptrdiff_t>(from), cues_.end(), t,
                               [](double time, const LyricCue& c) { return time < c.start; });
    return static_cast<size_t>(it - cues_.begin());
}

const LyricWindow* LyricsDocument::Fill(size_t current, bool wholeWindow) {
    auto slotOf = [this](size_t cue) {
        const LyricCue& c = cues_[cue];
        return LyricWindowSlot{&lines_[static_cast<size_t>(c.line)], c.start};
    };
    if (wholeWindow) window_ = LyricWindow{};
    window_.slots[kCurrentSlot] = slotOf(current);
    if (!wholeWindow) return &window_;
    for (size_t j = 1; j <= kCurrentSlot && j <= current; ++j) window_.slots[kCurrentSlot - j] = slotOf(current - j);
    const size_t endMarker = cues_.size() - 1;
    for (size_t j = 1; kCurrentSlot + j < kWindowSlots && current + j < endMarker; ++j)
        window_.slots[kCurrentSlot + j] = slotOf(current + j);
    return &window_;
}

const LyricWindow* LyricsDocument::Scan(double t, bool wholeWindow) {
    if (!loaded_ || cues_.empty()) return nullptr;
    const size_t k = std::max<size_t>(FirstCueAfter(0, t), 1);
    if (k >= cues_.size()) return nullptr;
    return Fill(k - 1, wholeWindow);
}

const LyricWindow* LyricsDocument::ScanFromCursor(double t, bool wholeWindow) {
    if (!loaded_ || cursor_ >= cues_.size()) return nullptr;
    const size_t c = FirstCueAfter(cursor_, t);
    if (c >= cues_.size()) return nullptr;
    if (c == cursor_) return &window_;
    return Fill(c - 1, wholeWindow);
}

const LyricWindow* LyricsDocument::FindCurrentLine(double t) { return Scan(t, false); }
const LyricWindow* LyricsDocument::FindWindow(double t) { return Scan(t, true); }
const LyricWindow* LyricsDocument::FindCurrentLineFromCursor(double t) { return ScanFromCursor(t, false); }
const LyricWindow* LyricsDocument::FindWindowFromCursor(double t) { return ScanFromCursor(t, true); }

void LyricsDocument::ShiftAll(double seconds) {
    if (!loaded_ || cues_.empty() || !std::isfinite(seconds)) return;
    for (size_t i = cursor_; i + 1 < cues_.size(); ++i) cues_[i].start += seconds;
}

void LyricsDocument::SetCueTime(int i, double seconds) {
    if (i < 0 || i >= CueCount() || !std::isfinite(seconds) || seconds >= kEndMarkerTime) return;
    cues_[static_cast<size_t>(i)].start = seconds;
}

void LyricsDocument::SortCues() {
    if (cues_.size() < 2) return;
    std::stable_sort(cues_.begin(), cues_.end() - 1,
                     [](const LyricCue& a, const LyricCue& b) { return a.start < b.start; });
}

}  // namespace tl
