/*
 * Holds one track's lyrics as a list of lines and a list of cues that name lines by index, closed
 * by an end marker. Loading goes through Clear and, when a file was read, LoadFromContent, which
 * enforces the order and valid indexes the lookups rely on. The lookups turn a time into a cue by
 * binary search and share one window_, so a later lookup can change what an earlier pointer shows.
 * Changing cue times can also rewrite the word tags in the text; where several cues name a line,
 * the one nearest its first tag counts as the tags' own.
 */
#include "lyrics/LyricsDocument.h"

#include <algorithm>
#include <cmath>

#include "lyrics/LyricsLines.h"
#include "lyrics/WordTags.h"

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
        // Set only now, because LoadFromContent calls Clear, which empties track_.
        track_ = trackPath;
        return true;
    }
    if (!trackPath.empty() && ReadLyricsFile(PlainTextLyricsPath(lrcPath), bytes)) {
        LoadFromBytes(bytes, LyricsFileKind::PlainText, options.codePage);
        track_ = trackPath;
        return true;
    }
    // No file was read: one empty line keeps the marker's index 0 valid, while loaded_ stays
    // false, so the lookups return null.
    cues_.push_back(kEndMarker);
    lines_.push_back(LyricLine{});
    cursor_ = 0;
    track_ = trackPath;
    return false;
}

void LyricsDocument::LoadFromBytes(std::string_view fileBytes, LyricsFileKind kind, uint32_t codePage) {
    LoadFromContent(ParseLyricsBytes(fileBytes, kind, codePage));
}

void LyricsDocument::LoadFromContent(LyricsContent content) {
    Clear();
    lines_ = std::move(content.lines);
    cues_ = std::move(content.cues);
    // The queries rely on every cue naming a line and on the order; content from outside the file
    // readers is held to both.
    std::erase_if(cues_, [this](const LyricCue& c) {
        // A NaN start has no place in the sort's order, and one at or past the marker's time would
        // leave the marker no longer the latest. Negative starts are kept.
        return c.line < 0 || static_cast<size_t>(c.line) >= lines_.size() || !std::isfinite(c.start) ||
               c.start >= kEndMarkerTime;
    });
    std::stable_sort(cues_.begin(), cues_.end(), [](const LyricCue& a, const LyricCue& b) { return a.start < b.start; });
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
    // The slots point into lines_, so they must not outlive its contents.
    window_ = LyricWindow{};
    track_.clear();
    // Lets a holder such as CueWalker notice that the content was replaced although the document's
    // address is the same.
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
    // Stops at the first cue: with current 2 only slots 4 and 3 are filled, and slots 2 to 0 stay
    // empty.
    for (size_t j = 1; j <= kCurrentSlot && j <= current; ++j) window_.slots[kCurrentSlot - j] = slotOf(current - j);
    const size_t endMarker = cues_.size() - 1;
    for (size_t j = 1; kCurrentSlot + j < kWindowSlots && current + j < endMarker; ++j)
        window_.slots[kCurrentSlot + j] = slotOf(current + j);
    return &window_;
}

const LyricWindow* LyricsDocument::Scan(double t, bool wholeWindow) {
    if (!loaded_ || cues_.empty()) return nullptr;
    // With cues at 10 and 20 s, t = 15 gives 1 and so cue 0; t = 5 gives 0, raised to 1, so the
    // first cue is returned even before its time. With only the marker, 1 equals the size and the
    // result is null.
    const size_t k = std::max<size_t>(FirstCueAfter(0, t), 1);
    if (k >= cues_.size()) return nullptr;
    return Fill(k - 1, wholeWindow);
}

const LyricWindow* LyricsDocument::ScanFromCursor(double t, bool wholeWindow) {
    if (!loaded_ || cursor_ >= cues_.size()) return nullptr;
    const size_t c = FirstCueAfter(cursor_, t);
    if (c >= cues_.size()) return nullptr;
    // The cue at the cursor has not started yet, so the window is returned as it was last filled.
    if (c == cursor_) return &window_;
    return Fill(c - 1, wholeWindow);
}

const LyricWindow* LyricsDocument::FindCurrentLine(double t) { return Scan(t, false); }
const LyricWindow* LyricsDocument::FindWindow(double t) { return Scan(t, true); }
const LyricWindow* LyricsDocument::FindCurrentLineFromCursor(double t) { return ScanFromCursor(t, false); }
const LyricWindow* LyricsDocument::FindWindowFromCursor(double t) { return ScanFromCursor(t, true); }

void LyricsDocument::ShiftAll(double seconds) {
    if (!loaded_ || cues_.empty() || !std::isfinite(seconds)) return;
    // Lines are marked here and shifted afterwards, so a line named by several cues has its tags
    // moved once.
    std::vector<bool> moved(lines_.size(), false);
    // The bound leaves out the end marker, whose start must stay put.
    for (size_t i = cursor_; i + 1 < cues_.size(); ++i) {
        cues_[i].start += seconds;
        const auto line = static_cast<size_t>(cues_[i].line);
        if (line < moved.size()) moved[line] = true;
    }
    for (size_t line = 0; line < lines_.size(); ++line) {
        if (!moved[line]) continue;
        LyricLine& l = lines_[line];
        if (HasWordTags(l.text)) l.text = ShiftWordTags(l.text, seconds);
        if (l.comparison && HasWordTags(*l.comparison)) l.comparison = ShiftWordTags(*l.comparison, seconds);
    }
}

size_t LyricsDocument::WordTagCue(int32_t line) const {
    if (line < 0 || static_cast<size_t>(line) >= lines_.size()) return std::string::npos;
    double first = 0.0;
    if (!FirstWordTime(lines_[static_cast<size_t>(line)].text, first)) return std::string::npos;
    size_t best = std::string::npos;
    for (size_t i = 0; i + 1 < cues_.size(); ++i) {
        if (cues_[i].line != line) continue;
        // Only a strictly nearer cue replaces the best, so a tie keeps the earlier one. With a
        // first tag at 20.1 s and cues at 10 and 20 s, the cue at 20 is chosen.
        if (best == std::string::npos || std::fabs(cues_[i].start - first) < std::fabs(cues_[best].start - first))
            best = i;
    }
    return best;
}

std::vector<size_t> LyricsDocument::WordTagCues() const {
    // The same choice as WordTagCue: the nearest cue to the first tag, the earliest on a tie.
    std::vector<size_t> best(lines_.size(), std::string::npos);
    std::vector<double> first(lines_.size(), 0.0);
    std::vector<bool> tagged(lines_.size(), false);
    for (size_t line = 0; line < lines_.size(); ++line) tagged[line] = FirstWordTime(lines_[line].text, first[line]);
    for (size_t i = 0; i + 1 < cues_.size(); ++i) {
        const auto line = static_cast<size_t>(cues_[i].line);
        if (line >= lines_.size() || !tagged[line]) continue;
        size_t& b = best[line];
        if (b == std::string::npos || std::fabs(cues_[i].start - first[line]) < std::fabs(cues_[b].start - first[line]))
            b = i;
    }
    return best;
}

std::vector<double> LyricsDocument::WordTagBaseTimes() const {
    const std::vector<size_t> bases = WordTagCues();
    std::vector<double> out;
    out.reserve(static_cast<size_t>(CueCount()));
    for (int i = 0; i < CueCount(); ++i) {
        const auto line = static_cast<size_t>(Cue(i).line);
        const size_t base = line < bases.size() ? bases[line] : std::string::npos;
        out.push_back(base == std::string::npos ? Cue(i).start : cues_[base].start);
    }
    return out;
}

int32_t LyricsDocument::LineIndex(const LyricLine* line) const {
    if (!line || lines_.empty() || line < lines_.data() || line >= lines_.data() + lines_.size()) return -1;
    return static_cast<int32_t>(line - lines_.data());
}

double LyricsDocument::WordTagShift(const LyricLine* line, double cueStart) const {
    // A null pointer or one outside lines_ becomes index -1, which finds no base, so the shift is
    // 0. A line with its base at 10 s and another cue at 70 s gets a shift of 60 for the later
    // cue.
    const size_t base = WordTagCue(LineIndex(line));
    if (base == std::string::npos) return 0.0;
    const double shift = cueStart - cues_[base].start;
    return std::isfinite(shift) ? shift : 0.0;
}

void LyricsDocument::SetCueTime(int i, double seconds) {
    if (i < 0 || i >= CueCount() || !std::isfinite(seconds) || seconds >= kEndMarkerTime) return;
    LyricCue& cue = cues_[static_cast<size_t>(i)];
    // Must be decided before the start changes, since the nearest cue is found from the current
    // starts.
    if (WordTagCue(cue.line) == static_cast<size_t>(i)) {
        // The tags were written for this cue: they keep their distance from it.
        LyricLine& l = lines_[static_cast<size_t>(cue.line)];
        const double delta = seconds - cue.start;
        l.text = ShiftWordTags(l.text, delta);
        if (l.comparison && HasWordTags(*l.comparison)) l.comparison = ShiftWordTags(*l.comparison, delta);
    }
    cue.start = seconds;
}

void LyricsDocument::SetCueTimes(std::span<const double> seconds) {
    const size_t count = std::min(seconds.size(), static_cast<size_t>(CueCount()));
    auto usable = [](double t) { return std::isfinite(t) && t < kEndMarkerTime; };
    // Bases and deltas come from the old starts, so the text is shifted before the last loop
    // changes any cue.
    const std::vector<size_t> bases = WordTagCues();
    for (size_t line = 0; line < lines_.size(); ++line) {
        const size_t base = bases[line];
        // npos is the largest size_t, so this test also skips lines without word tags.
        if (base >= count || !usable(seconds[base])) continue;
        LyricLine& l = lines_[line];
        const double delta = seconds[base] - cues_[base].start;
        l.text = ShiftWordTags(l.text, delta);
        if (l.comparison && HasWordTags(*l.comparison)) l.comparison = ShiftWordTags(*l.comparison, delta);
    }
    for (size_t i = 0; i < count; ++i)
        if (usable(seconds[i])) cues_[i].start = seconds[i];
}

void LyricsDocument::SortCues() {
    if (cues_.size() < 2) return;
    // Leaves the end marker out of the range, so it stays last; cues with equal starts keep their
    // order.
    std::stable_sort(cues_.begin(), cues_.end() - 1,
                     [](const LyricCue& a, const LyricCue& b) { return a.start < b.start; });
}

}  // namespace tl
