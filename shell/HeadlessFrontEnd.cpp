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
    return nullptr;
}

}  // namespace

HeadlessFrontEnd::HeadlessFrontEnd(std::ostream& out, std::ostream& err, WaveOutput::DeviceFactory factory)
    : out_(out), err_(err), core_(sink_, std::move(factory)) {
    core_.List().SetListener(this);
}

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
    err_ << "cadenzo: cannot play " << Utf16ToSystem(DisplayText(e->path)) << ", skipped\n";
    err_.flush();
}

void HeadlessFrontEnd::OnPathNotSaved(const std::u16string& path) {
    err_ << "cadenzo: " << Utf16ToSystem(DisplayText(path)) << " cannot be written to a playlist, left out\n";
    err_.flush();
}

void HeadlessFrontEnd::PrintDueLyrics() {
    const PlayState s = core_.Engine().GetState();
    // Only a running playback has a position worth printing for: a stopped engine sits at the
    // start of whatever entry is open.
    if (s != kPlaying && s != kPaused) return;
    PrintLines(walker_.Advance(core_.Lyrics(), core_.Engine().GetPosition()));
}

void HeadlessFrontEnd::Handle(const PostedMessage& m) {
    if (m.id == WM_PLAYER_STATE) {
        const auto state = static_cast<PlayState>(m.wParam);
        const bool error = m.lParam == 1;
        const char* name = StateName(state);
        if (!name) return;
        if (state == kStopped && !error) {
            // The lines the render outran belong to the track that just ended: they come first.
            playedToEnd_ = true;
            PrintLines(walker_.Flush(core_.Lyrics(), core_.Engine().GetDuration()));
        }
        if (state == kStopped && error) Line("State: Stopped (error)");
        else Line(std::string("State: ") + name);
        if (state == kPreparing && lastState_ == kStopped) walker_.Reset();
        lastState_ = state;
        core_.HandleMessage(m);
        return;
    }
    if (m.id == WM_STREAM_TITLE && m.wParam != 0) {
        Line("Title: " + Utf16ToSystem(reinterpret_cast<const char16_t*>(m.wParam)));
    }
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
        if (auto m = sink_.Take(kPollInterval)) Handle(*m);
        PrintDueLyrics();
        if (!core_.Playback().Running() && sink_.Size() == 0) break;
    }
    const bool wasPlaying = interrupted && core_.Playback().Running();
    PlayerCore::ExitOptions exit;
    exit.keepDefaultPlaylist = !core_.StartedFromDefaultPlaylist();
    exit.saveOnlyWhenChanged = true;
    core_.Exit(exit);
    if (playedToEnd_ || wasPlaying) return 0;
    if (!interrupted) err_ << "cadenzo: nothing could be played\n";
    return 1;
}

}  // namespace tl
