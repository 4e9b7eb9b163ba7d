#include "lyrics/LyricsEditing.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "lyrics/LyricsDocument.h"

namespace tl {

namespace {

// Rows in playing order; a stable sort, as the document's own, so both agree row for row.
std::vector<size_t> PlayingOrder(const std::vector<EditorRow>& rows) {
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&rows](size_t a, size_t b) { return rows[a].start < rows[b].start; });
    return order;
}

}  // namespace

void LyricsEditing::Fill(const LyricsDocument& document) {
    rows_.clear();
    const std::vector<double> bases = document.WordTagBaseTimes();
    rows_.reserve(bases.size());
    for (int i = 0; i < document.CueCount(); ++i)
        rows_.push_back({document.CueLine(i), document.CueTime(i), bases[static_cast<size_t>(i)], false});
    generation_ = document.Generation();
    filled_ = true;
}

bool LyricsEditing::Stamped() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const EditorRow& r) { return r.stamped; });
}

bool LyricsEditing::Stamp(int row, double seconds) {
    if (row < 0 || row >= RowCount()) return false;
    // A position is never negative; anything at or past the end marker would sort behind it.
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds >= kEndMarkerTime) return false;
    EditorRow& r = rows_[static_cast<size_t>(row)];
    r.start = seconds;
    r.stamped = true;
    return true;
}

std::vector<TimedLine> LyricsEditing::LinesToWrite() const {
    std::vector<TimedLine> out;
    out.reserve(rows_.size());
    for (size_t i : PlayingOrder(rows_)) {
        const EditorRow& r = rows_[i];
        out.push_back({r.start, &r.line, r.start - r.wordBase});
    }
    return out;
}

bool LyricsEditing::HoldsDocument(const LyricsDocument& document) const {
    return filled_ && document.Generation() == generation_ && document.CueCount() == RowCount();
}

bool LyricsEditing::Save(const std::u16string& path, LyricsDocument& document) {
    if (rows_.empty()) return false;
    if (!WriteLrcFile(path, LinesToWrite())) return false;

    if (HoldsDocument(document)) {
        std::vector<double> times;
        times.reserve(rows_.size());
        for (const EditorRow& r : rows_) times.push_back(r.start);
        document.SetCueTimes(times);
        document.SortCues();
    }
    // The rows as the written file lists them. Each keeps its word base, so its words still
    // follow its start if it is stamped again.
    std::vector<EditorRow> sorted;
    sorted.reserve(rows_.size());
    for (size_t i : PlayingOrder(rows_)) sorted.push_back(std::move(rows_[i]));
    rows_ = std::move(sorted);
    for (EditorRow& r : rows_) r.stamped = false;
    return true;
}

}  // namespace tl
