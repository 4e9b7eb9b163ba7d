#pragma once
// A-B repeat: two play positions in milliseconds (-1 unset) that "Mark A-B" and "Mark Sentence"
// set and that the position update keeps playback between. The player is reached through a small
// port whose position doubles as the clock, so tests drive the marks with a fake player.
//
// User-interface thread only.
#include <cstdint>

#include "engine/Types.h"

namespace tl {

class LyricsDocument;

// What the marks need from the player.
class AbRepeatPlayer {
public:
    virtual ~AbRepeatPlayer() = default;
    virtual PlayState GetState() = 0;
    virtual int64_t GetPosition() = 0;   // ms
    virtual int64_t GetDuration() = 0;   // ms; 0 when unknown (a stream)
    virtual bool Seek(int64_t ms) = 0;
};

class AbRepeat {
public:
    // B is refused closer to A than this, in whole seconds of play.
    static constexpr int64_t kMinSpanSeconds = 3;

    explicit AbRepeat(AbRepeatPlayer& player) : player_(player) {}

    int32_t MarkA() const { return a_; }
    int32_t MarkB() const { return b_; }
    bool BothSet() const { return a_ >= 0 && b_ >= 0; }

    // "Mark A-B": with both marks set, clears them; otherwise, unless the player is paused or
    // preparing, sets A at the position, or B when A is set and the position lies at least
    // kMinSpanSeconds away (the marks swap when B comes first) and seeks to A. True when the marks
    // changed.
    bool MarkStep();
    // "Mark Sentence": marks the lyric line playing now, from its start to the start of the next
    // later cue (the track's duration after the last line); with A already set, clears both.
    // Without a line to mark it is "Mark A-B". True when the marks changed.
    bool MarkSentence(const LyricsDocument& lyrics);
    // The repeat check of the position update: with both marks set and the position outside them
    // (whole seconds, both ends included), seeks to A. Runs only while the player is not stopped,
    // the position moved since the last check and the lyrics are shown (showMode not 0). True
    // when it sought.
    bool Check(int showMode);
    // Starting another entry clears the marks. True when there were any.
    bool Clear();

private:
    static int32_t ToMark(int64_t ms);

    AbRepeatPlayer& player_;
    int32_t a_ = -1;
    int32_t b_ = -1;
    int64_t lastCheckedMs_ = -1;
};

// The cue of the line playing at t seconds, as the lyrics view finds it: the last cue that starts
// at or before t, the first cue when t lies before all of them; -1 without cues.
int CurrentCueAt(const LyricsDocument& lyrics, double t);

}  // namespace tl
