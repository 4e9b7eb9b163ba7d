#pragma once
// What the lyrics panes show, apart from painting: the window's 333 ms timer hands in the play
// position and state, the model asks the document for the line at that position (from the cursor
// when the position moved on by at most a second, with a full scan otherwise; one line or the
// whole window as the sentence mode needs) and says whether the panes must be repainted. The
// panes then read the lines, the scroll offset of the current line and how much of it has been
// sung (word tags) from here; they hold no state of their own.
//
// User-interface thread only, like the document it reads.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "lyrics/LyricTypes.h"
#include "lyrics/WordTags.h"

namespace tl {

class LyricsDocument;

inline constexpr double kForgottenLyricPosition = -1000.0;

class LyricsViewModel {
public:
    explicit LyricsViewModel(LyricsDocument& document);

    // "SentenceMode": 0 one sentence, 1 scroll, 2 multi-sentence; any other value is taken as 2.
    void SetSentenceMode(int mode);
    int SentenceMode() const { return sentenceMode_; }
    // "ShowMode": in mode 0 no pane is visible and the updates make no lyrics query.
    void SetShowMode(int mode) { showMode_ = mode; }
    int ShowMode() const { return showMode_; }
    // After a layout change: the next update makes a full scan, whatever the position did.
    void ForgetPosition() { last_ = kForgottenLyricPosition; }

    // One position update: positionMs from the player and its state (0 Stopped, 1 Playing,
    // 2 Paused, 3 Preparing). True when the panes must be repainted.
    bool Update(int64_t positionMs, int state);

    // The position (seconds) of the last lyrics query; the panes draw for it.
    double LastPosition() const { return last_; }
    // The player's state at the last update.
    int State() const { return state_; }
    bool Loaded() const;

    struct Line {
        TaggedText text;         // the line's text without its word tags
        TaggedText comparison;   // empty when the line has no comparison text
        bool hasComparison = false;
        double start = 0.0;
    };
    // Slot 0..10 of the document's window (5 is the current line); nullopt when it is empty.
    std::optional<Line> SlotLine(int slot) const;

    // Scroll mode: where the top of the current line goes, given the anchor and the current
    // line's height. It rises from the anchor by its own height as its time runs out, and rests at
    // the anchor when the next line starts with it or there is no next line.
    int ScrollTop(int anchor, int currentHeight) const;

    // How many characters of the current line's display text (or of its comparison text) are
    // sung at the last position; nullopt when that text has no word tags.
    std::optional<size_t> SungLength(bool comparison) const;

private:
    LyricsDocument& document_;
    int sentenceMode_ = 2;
    int showMode_ = 1;
    double last_ = kForgottenLyricPosition;
    int state_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace tl
