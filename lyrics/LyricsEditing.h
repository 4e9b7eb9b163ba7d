#pragma once
// The lyrics editor's working copy: one row per cue of the document, in cue order, each with its
// line and a time the user may stamp anew. Stamps touch only the rows; saving writes the rows as
// an LRC file and only then hands their times to the document, sorted.
//
// The rows hold copies of their lines, so the working copy stays whole when the document is
// loaded again underneath it (the track ended and the next one opened while the editor was
// open); a save then still writes the edited lyrics, but leaves the other track's document alone.
//
// Toolkit-free; user-interface thread only, like the document.
#include <cstdint>
#include <string>
#include <vector>

#include "lyrics/LrcWriter.h"
#include "lyrics/LyricTypes.h"

namespace tl {

class LyricsDocument;

struct EditorRow {
    LyricLine line;         // a copy of the cue's line
    double start = 0.0;     // the row's time: the cue's, or the last stamp
    // Where the line's word tags count from for this cue: the row's words keep their distance
    // from its start when the row is stamped.
    double wordBase = 0.0;
    bool stamped = false;   // stamped since the rows were last filled
};

class LyricsEditing {
public:
    LyricsEditing() = default;
    explicit LyricsEditing(const LyricsDocument& document) { Fill(document); }

    // One row per cue of the document (never the end marker), marks forgotten.
    void Fill(const LyricsDocument& document);

    int RowCount() const { return static_cast<int>(rows_.size()); }
    const EditorRow& Row(int i) const { return rows_[static_cast<size_t>(i)]; }
    const std::vector<EditorRow>& Rows() const { return rows_; }
    // True when some row was stamped since the last fill or save.
    bool Stamped() const;

    // Gives row i the time `seconds`. False (nothing changes) for a row that does not exist or a
    // time that is negative, not finite or beyond any track.
    bool Stamp(int row, double seconds);

    // What a save writes, in playing order (rows sorted by time, rows of equal time in row
    // order), each line's word tags moved along with its row.
    std::vector<TimedLine> LinesToWrite() const;

    // True while the document still holds the contents the rows were filled from.
    bool HoldsDocument(const LyricsDocument& document) const;

    // Writes LinesToWrite to path (atomically). On success the rows take playing order and count
    // as unstamped, and, when the document still holds these lyrics, cue i gets row i's time and
    // the document's cues are sorted (it then lists the same rows in the same order). A failed
    // write changes nothing and gives false; so does a save without rows, which has no time to
    // save and would only empty the file.
    bool Save(const std::u16string& path, LyricsDocument& document);

private:
    std::vector<EditorRow> rows_;
    uint64_t generation_ = 0;
    bool filled_ = false;
};

}  // namespace tl
