// The command dispatcher of the player core: what the core runs itself, then the playlist's
// commands. User-interface thread.
#include "shell/Commands.h"

#include "shell/PlayerCore.h"

namespace tl {

namespace {

// A fiftieth of the full scale, in tenths so the step stays exact in integers.
constexpr int64_t kStepTenths = 13107;
constexpr int64_t kFullTenths = 655350;

uint32_t StepChannel(uint32_t v, bool up) {
    const int64_t tenths = int64_t(v) * 10 + 10 + (up ? kStepTenths : -kStepTenths);
    if (up && tenths >= kFullTenths) return 0xFFFF;
    if (!up && tenths <= 0) return 0;
    return static_cast<uint32_t>(tenths / 10);
}

}  // namespace

uint32_t StepVolume(uint32_t volume, bool up) {
    const uint32_t left = StepChannel(volume & 0xFFFF, up);
    const uint32_t right = StepChannel(volume >> 16, up);
    return left | (right << 16);
}

bool PlayerCore::ExecuteCommand(uint16_t id, int32_t selectedRow) {
    switch (id) {
    case kCmdVolumeUp:
    case kCmdVolumeDown:
        engine_->SetVolume(StepVolume(engine_->GetVolume(), id == kCmdVolumeUp));
        return true;
    case kCmdAlwaysOnTop:
        settings_.windowTopMost = settings_.windowTopMost ? 0 : 1;
        return true;
    case kCmdOneSentence: settings_.sentenceMode = 0; return true;
    case kCmdScrollSentence: settings_.sentenceMode = 1; return true;
    case kCmdMultiSentence: settings_.sentenceMode = 2; return true;
    case kCmdMarkAB:
        marks_.MarkStep();
        return true;
    case kCmdMarkSentence:
        marks_.MarkSentence(lyrics_);
        return true;
    // "Forward" shows every line earlier. Nothing is written: reloading gives the file's times.
    case kCmdLyricsForward:
    case kCmdLyricsBackward:
        lyrics_.ShiftAll(id == kCmdLyricsForward ? -kLyricsShiftSeconds : kLyricsShiftSeconds);
        return true;
    default:
        break;
    }
    if (id >= kCmdBookmarkFirst && id <= kCmdBookmarkLast) {
        OpenBookmark(id - kCmdBookmarkFirst);
        return true;
    }
    return playlist_.ExecuteCommand(id, selectedRow);
}

bool PlayerCore::SleepTick(uint32_t now) {
    if (!sleep_.Tick(now, settings_.sleepMinutes)) return false;
    settings_.sleepTimerRunning = false;
    playlist_.StopCommand();
    // There is no device to power off here: the output is closed instead.
    if (settings_.sleepPowerOff) playback_.CloseOutputDevice();
    return true;
}

void PlayerCore::ArmSleepTimer(bool armed, uint32_t now) {
    if (armed) sleep_.Arm(now);
    else sleep_.Disarm();
    settings_.sleepTimerRunning = armed;
}

// The bookmark replaces the playlist; playback does not start.
void PlayerCore::OpenBookmark(int slot) {
    const std::u16string path = settings_.bookmarks.Get(slot);
    // The menu offers only slots that hold a path; a stale id must not empty the playlist.
    if (path.empty()) return;
    playlist_.DeleteAllEntries();
    if (Playlist::IsPlaylistFile(path))
        playlist_.LoadPlaylist(path);
    else
        playlist_.AddEntry(path);
}

}  // namespace tl
