/*
 * Plays a list without a window, writing tracks, states, titles and lyric lines to one stream and
 * failures to another. Run alternates between taking one event and printing the lyrics due at the
 * current position, until playback has ended and the queue is empty or an exit is requested. The
 * lyrics walker is shared by the periodic printing and the end-of-track flush, so a line's turn
 * depends on what was printed before.
 */
#include "shell/HeadlessFrontEnd.h"

#include <chrono>
#include <ostream>

#include "platform/Text.h"

namespace tl {

namespace {

// How often the position is polled for lyric lines while nothing else happens.
constexpr std::chrono::milliseconds kPollInterval{20};

const char* StateName(PlayState s) {
    switch (s) {
    case kStopped: return "Stopped";
    case kPlaying: return "Playing";
    case kPaused: return "Paused";
    case kPreparing: return "Preparing";
    }
    // A state outside the four has no name; OnState then ignores the whole event and the core does
    // not see it either.
    return nullptr;
}

}  // namespace

HeadlessFrontEnd::HeadlessFrontEnd(std::ostream& out, std::ostream& err, WaveOutput::DeviceFactory factory)
    : out_(out), err_(err), core_(std::move(factory)) {
    core_.List().SetListener(this);
}

// Runs before the members are destroyed, so the list no longer points at this object while core_
// is torn down.
HeadlessFrontEnd::~HeadlessFrontEnd() { core_.List().SetListener(nullptr); }

void HeadlessFrontEnd::Line(const std::string& text) {
    out_ << text << '\n';
    out_.flush();
}

void HeadlessFrontEnd::PrintLines(const std::vector<std::u16string>& lines) {
    for (const auto& l : lines) Line(Utf16ToSystem(l));
}

void HeadlessFrontEnd::OnEntryOpened(int32_t index, bool ok) {
    Line("Track " + std::to_string(index + 1) + ": " + Utf16ToSystem(core_.List().EntryText(index)));
    // A failed open gets only its track line, without a format line.
    if (!ok) return;
    const PlaylistEntry* e = core_.List().Entry(index);
    if (!e) return;
    const TrackFormatInfo& f = e->format;
    Line("Format: " + std::to_string(f.version) + " " + std::to_string(f.layer) + " " + std::to_string(f.channels) +
         " " + std::to_string(f.sampleRate) + " " + std::to_string(f.kbps) + " " + std::to_string(f.durationMs));
}

void HeadlessFrontEnd::OnEntryFailed(int32_t index) {
    const PlaylistEntry* e = core_.List().Entry(index);
    if (!e) return;
    err_ << "cadenzo: cannot play " << Utf16ToSystem(DisplayText(e->path));
    std::u16string reason;
    if (Playlist::IsUrl(e->path) && core_.StreamError(reason)) err_ << " (" << Utf16ToSystem(reason) << ")";
    err_ << ", skipped\n";
    err_.flush();
}

void HeadlessFrontEnd::OnPathNotSaved(const std::u16string& path) {
    err_ << "cadenzo: " << Utf16ToSystem(DisplayText(path)) << " cannot be written to a playlist, left out\n";
    err_.flush();
}

void HeadlessFrontEnd::PrintDueLyrics() {
    const PlayState s = core_.State();
    // Only a running playback has a position worth printing for: a stopped engine sits at the
    // start of whatever entry is open.
    if (s != kPlaying && s != kPaused) return;
    PrintLines(walker_.Advance(core_.Lyrics(), core_.Position()));
}

void HeadlessFrontEnd::OnState(const StateChanged& s) {
    const char* name = StateName(s.state);
    if (!name) return;
    if (s.state == kStopped && !s.error) {
        // The lines the render outran belong to the track that just ended: they come first.
        playedToEnd_ = true;
        // Polling can miss lines near the end, so the rest is printed up to the track's duration.
        // A stop with an error skips this and does not count as played.
        PrintLines(walker_.Flush(core_.Lyrics(), core_.Duration()));
    }
    if (s.state == kStopped && s.error) Line("State: Stopped (error)");
    else Line(std::string("State: ") + name);
    // Only preparing after a stop starts the lyrics over; preparing in the middle of playback
    // keeps the walker's place.
    if (s.state == kPreparing && lastState_ == kStopped) walker_.Reset();
    lastState_ = s.state;
    // The core gets the event last, so the flush above reads the lyrics and duration before the
    // core reacts to the stop.
    core_.HandleEvent(s);
}

// Level events are dropped without output, but must still be taken, since Run ends only on an
// empty queue.
void HeadlessFrontEnd::Handle(const EngineEvent& event) {
    if (const auto* s = std::get_if<StateChanged>(&event)) OnState(*s);
    else if (const auto* t = std::get_if<StreamTitle>(&event)) Line("Title: " + Utf16ToSystem(t->title));
}

int HeadlessFrontEnd::Run(const std::vector<std::u16string>& paths, const std::atomic<bool>& exitRequested) {
    core_.LoadSettings();
    core_.Start(paths);
    bool interrupted = false;
    while (true) {
        if (exitRequested.load(std::memory_order_relaxed)) {
            interrupted = true;
            break;
        }
        // Waits at most 20 ms, so an exit request or a due lyric line is noticed even when no
        // events arrive.
        if (auto e = core_.TakeEvent(kPollInterval)) Handle(*e);
        PrintDueLyrics();
        // Both tests matter: a message may still be queued after playback stops, and handling it
        // can change what happens next.
        if (!core_.Running() && core_.PendingEvents() == 0) break;
    }
    // Read before Exit, which shuts the core down.
    const bool wasPlaying = interrupted && core_.Running();
    PlayerCore::ExitOptions exit;
    exit.keepDefaultPlaylist = !core_.StartedFromDefaultPlaylist();
    exit.saveOnlyWhenChanged = true;
    core_.Exit(exit);
    // Success means a track reached its end or the exit request came during playback. An
    // interruption at another time returns 1 without the message.
    if (playedToEnd_ || wasPlaying) return 0;
    if (!interrupted) err_ << "cadenzo: nothing could be played\n";
    return 1;
}

}  // namespace tl
