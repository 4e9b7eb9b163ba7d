#include "shell/AbRepeat.h"

#include <algorithm>
#include <climits>

#include "lyrics/LyricsDocument.h"

namespace tl {

namespace {

bool PausedOrPreparing(PlayState s) { return s == kPaused || s == kPreparing; }

}  // namespace

int32_t AbRepeat::ToMark(int64_t ms) { return static_cast<int32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX)); }

bool AbRepeat::MarkStep() {
    if (BothSet()) return Clear();
    if (PausedOrPreparing(player_.GetState())) return false;
    const int64_t position = player_.GetPosition();
    if (a_ < 0) {
        a_ = ToMark(position);
        return true;
    }
    const int64_t apart = position / 1000 - a_ / 1000;
    if (apart < kMinSpanSeconds && apart > -kMinSpanSeconds) return false;
    b_ = ToMark(position);
    if (a_ >= b_) std::swap(a_, b_);
    player_.Seek(a_);
    return true;
}

bool AbRepeat::MarkSentence(const LyricsDocument& lyrics) {
    if (PausedOrPreparing(player_.GetState())) return false;
    const int64_t position = player_.GetPosition();
    const int cue = lyrics.Loaded() ? CurrentCueAt(lyrics, static_cast<double>(position) * 0.001) : -1;
    if (cue < 0) return MarkStep();
    if (a_ >= 0) return Clear();
    const double start = lyrics.CueTime(cue);
    // B is the next cue that starts later: a cue at the same time would make an empty span.
    int64_t end = 0;
    int next = cue + 1;
    while (next < lyrics.CueCount() && lyrics.CueTime(next) <= start) ++next;
    if (next < lyrics.CueCount()) end = static_cast<int64_t>(lyrics.CueTime(next) * 1000.0);
    else end = player_.GetDuration();
    // A line shifted before the track's start begins at 0; a span that ends there (or a last line
    // whose track has no known end) leaves nothing to repeat.
    const int32_t a = ToMark(static_cast<int64_t>(start * 1000.0));
    const int32_t b = ToMark(end);
    if (b <= a) return false;
    a_ = a;
    b_ = b;
    return true;
}

bool AbRepeat::Check(int showMode) {
    const PlayState s = player_.GetState();
    if (s == kStopped || showMode == 0) return false;
    const int64_t position = player_.GetPosition();
    if (position == lastCheckedMs_) return false;
    lastCheckedMs_ = position;
    if (!BothSet()) return false;
    const double seconds = static_cast<double>(position) * 0.001;
    if (seconds >= a_ / 1000 && seconds <= b_ / 1000) return false;
    player_.Seek(a_);
    return true;
}

bool AbRepeat::Clear() {
    const bool had = a_ >= 0 || b_ >= 0;
    a_ = b_ = -1;
    return had;
}

int CurrentCueAt(const LyricsDocument& lyrics, double t) {
    const int count = lyrics.CueCount();
    if (count <= 0) return -1;
    int found = 0;
    for (int i = 0; i < count && lyrics.CueTime(i) <= t; ++i) found = i;
    return found;
}

}  // namespace tl
