#pragma once
// The player without a window: the same core as the window, driven by a loop that takes the
// engine's events from the core, polls the core's position for the lyrics, and prints one event
// per line on standard output:
//   State: Preparing | Playing | Paused | Stopped | Stopped (error)
//   Track N: TEXT            each time entry N (from 1) is opened
//   Format: V L C R B D      after a successful open (version, layer, channels, rate, kbit/s, ms)
//   [mm:ss.xx]TEXT           each lyric line when its time comes (every one before the end of a
//                            track that ends normally, however fast the render runs)
//   Title: TEXT              a stream title
// Notices and errors go to standard error.
//
// An entry that cannot be played gets one notice line on standard error and the playlist goes on
// with the next. The run ends when the engine is stopped and the playlist rules started nothing
// new (the end of the list, or a whole round of entries that failed), or when
// the exit flag is raised (SIGINT, SIGTERM); then the exit steps run. A run given paths never
// writes the default playlist or the resume point.
//
// One thread: the one that calls Run.
#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

#include "lyrics/CueWalker.h"
#include "shell/PlayerCore.h"

namespace tl {

class HeadlessFrontEnd : private PlaylistListener {
public:
    HeadlessFrontEnd(std::ostream& out, std::ostream& err, WaveOutput::DeviceFactory factory = {});
    ~HeadlessFrontEnd() override;

    // Returns the exit status: 0 when at least one entry played to its end (or was playing when
    // the run was interrupted), 1 when nothing could be played.
    int Run(const std::vector<std::u16string>& paths, const std::atomic<bool>& exitRequested);

    PlayerCore& Core() { return core_; }

private:
    void OnEntryOpened(int32_t index, bool ok) override;
    void OnEntryFailed(int32_t index) override;
    void OnPathNotSaved(const std::u16string& path) override;
    void Handle(const EngineEvent& event);
    void OnState(const StateChanged& s);
    void PrintDueLyrics();
    void PrintLines(const std::vector<std::u16string>& lines);
    void Line(const std::string& text);

    std::ostream& out_;
    std::ostream& err_;
    PlayerCore core_;
    CueWalker walker_;
    PlayState lastState_ = kStopped;
    bool playedToEnd_ = false;
};

}  // namespace tl
