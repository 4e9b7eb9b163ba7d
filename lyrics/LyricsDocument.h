#pragma once
// The lyrics of the track loaded in the player: lines, cues (timed references to lines, sorted by
// start time and closed by an end marker at 1e30 s) and the eleven-slot window around the line
// that belongs to a play position.
//
// Thread rule: every operation runs on the user-interface thread (the lyrics view's timer, the
// commands, the editor). The document has no lock. Window slots and the references the accessors
// return point into the line list; they stay valid until the next LoadForTrack, LoadFromBytes,
// LoadFromContent or Clear.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/LrcParser.h"
#include "lyrics/LyricTypes.h"
#include "lyrics/LyricsLookup.h"

namespace tl {

class LyricsDocument {
public:
    LyricsDocument();
    LyricsDocument(const LyricsDocument&) = delete;
    LyricsDocument& operator=(const LyricsDocument&) = delete;

    // Replaces the contents with the lyrics of a track: the ".lrc" file of LyricsPathForTrack, read
    // as LRC, or else the ".txt" file beside it, read as plain text. True when one was read. When
    // neither opens, the document holds one line without text and only the end marker, and loaded
    // stays false.
    bool LoadForTrack(const std::u16string& trackPath, const LyricsOptions& options);
    // The same from the bytes of a file already in memory (always "found").
    void LoadFromBytes(std::string_view fileBytes, LyricsFileKind kind, uint32_t codePage);
    // Adopts lines and cues read elsewhere (lyrics stored inside the track); "found" as well. The
    // cues must be sorted by start time and name lines of the content.
    void LoadFromContent(LyricsContent content);
    void Clear();

    // Queries for a play position t in seconds. Each returns the window, or null when there is
    // nothing to show. The full scans find the last cue whose start is not after t (the first cue
    // when t lies before every cue). The cursor scans do the same from the cursor, but leave the
    // window unchanged when t lies before the cue at the cursor. The window variants fill all eleven
    // slots; the current-line variants write slot 5 only.
    const LyricWindow* FindCurrentLine(double t);
    const LyricWindow* FindWindow(double t);
    const LyricWindow* FindCurrentLineFromCursor(double t);
    const LyricWindow* FindWindowFromCursor(double t);

    // Adds seconds to every cue from the cursor on (not the end marker) when lyrics are loaded.
    // Times are not clamped and the order does not change. The word tags ("<mm:ss.xx>") of the
    // lines those cues name move by the same amount.
    void ShiftAll(double seconds);

    // Word tags are written for one cue of their line: the one whose start lies nearest the first
    // tag. Another cue naming the same line (a repeated chorus) sings them as much later or
    // earlier as it starts; this gives that difference for the cue of `line` starting at
    // cueStart (0 for a line without tags or a line of another document).
    double WordTagShift(const LyricLine* line, double cueStart) const;
    // For every real cue, in cue order, the start of the cue its line's word tags were written for
    // (the cue's own start when the line has none): the cue sings them moved by its own start
    // minus that. One pass, where WordTagShift per cue would scan the cues each time.
    std::vector<double> WordTagBaseTimes() const;
    // The index of a line of this document's line list, -1 for any other pointer.
    int32_t LineIndex(const LyricLine* line) const;

    bool Loaded() const { return loaded_; }
    // The track whose lyrics these are: the path the last LoadForTrack was given, also when it
    // found none; empty after Clear and LoadFromBytes.
    const std::u16string& Track() const { return track_; }
    double Offset() const { return offset_; }
    size_t Cursor() const { return cursor_; }
    const LyricWindow& Window() const { return window_; }
    const std::vector<LyricLine>& Lines() const { return lines_; }
    // Changes whenever the contents are replaced or cleared (not on shifts or edits of times).
    uint64_t Generation() const { return generation_; }

    // For the lyrics editor and the writers. Cue indices run over the real cues, 0..CueCount()-1;
    // the end marker is never among them.
    int CueCount() const { return cues_.empty() ? 0 : static_cast<int>(cues_.size()) - 1; }
    const LyricCue& Cue(int i) const { return cues_[static_cast<size_t>(i)]; }
    const LyricLine& CueLine(int i) const { return lines_[static_cast<size_t>(Cue(i).line)]; }
    double CueTime(int i) const { return Cue(i).start; }
    // Ignored for an index out of range or a time that is not finite or not before the end marker.
    // When the cue is the one its line's word tags were written for, the tags move with it.
    void SetCueTime(int i, double seconds);
    // Gives cue i the time seconds[i] for every i that is a cue (a time SetCueTime would refuse
    // leaves its cue as it is). Word tags move with the cue they were written for, chosen before
    // any cue moves: one at a time, a moved cue could hand its line's tags to another.
    void SetCueTimes(std::span<const double> seconds);
    // Sorts the cues by start time (stable); the end marker stays last.
    void SortCues();

private:
    const LyricWindow* Scan(double t, bool wholeWindow);
    const LyricWindow* ScanFromCursor(double t, bool wholeWindow);
    const LyricWindow* Fill(size_t current, bool wholeWindow);
    size_t FirstCueAfter(size_t from, double t) const;
    // The cue that a line's word tags belong to; npos when the line has none.
    size_t WordTagCue(int32_t line) const;
    // WordTagCue of every line at once (npos for lines without tags).
    std::vector<size_t> WordTagCues() const;

    std::vector<LyricCue> cues_;   // real cues then the end marker (after the first load)
    std::vector<LyricLine> lines_;
    double offset_ = 0.0;
    size_t cursor_ = 0;
    bool loaded_ = false;
    LyricWindow window_;
    uint64_t generation_ = 0;
    std::u16string track_;
};

}  // namespace tl
