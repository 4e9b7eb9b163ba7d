// The hand-off of a command list, and the start-up and exit steps around the default playlist.
#include <sys/stat.h>

#include "platform/Text.h"
#include "playlist/Playlist.h"

namespace tl {

namespace {

bool IsFolder(const std::u16string& path) {
    struct stat st {};
    // A path that stat cannot reach counts as no folder, so HandOff goes on to treat it as a
    // playlist or a track.
    return !path.empty() && stat(PathToNative(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void Playlist::HandOff(const std::vector<std::u16string>& paths) {
    DeleteAllEntries();
    for (const auto& p : paths) {
        if (IsFolder(p)) AddFolder(p);
        else if (IsPlaylistFile(p)) LoadPlaylist(p);
        else AddEntry(p);
    }
    PlayOnward(current_);
}

void Playlist::ReceiveCommandList(uint32_t tag, std::u16string_view list) {
    if (tag != COMMAND_LIST_TAG) return;
    HandOff(SplitCommandList(list));
}

void Playlist::StartFromDefaultPlaylist(const std::u16string& defaultPath) {
    if (settings_.saveDefPlayList == 0) return;
    // Holding the current index at 0 keeps the adds from opening the first entry.
    current_ = 0;
    defaultUnreadable_ = !LoadPlaylist(defaultPath);
    // Back to none, so that -1 after OpenEntry below means the resume track did not open.
    current_ = -1;
    // RecordResumePoint stores -1 when nothing was current, and the list may be shorter than it
    // was then, so both are checked before the index is used.
    if (settings_.resume == 1 && settings_.resumeTrack != -1 && settings_.resumeTrack < entries_.Count()) {
        OpenEntry(settings_.resumeTrack);
        if (current_ == -1) {
            OpenFirstIfNoneCurrent();
        } else {
            player_.Seek(settings_.resumeTime);
            settings_.resumeTime = 0;
        }
    } else {
        OpenFirstIfNoneCurrent();
    }
    if (settings_.playOnStart == 1) PlayOnward(current_);
}

// Belongs before ClosePlayer, since the position is asked of the player while its file is still
// open.
void Playlist::RecordResumePoint() {
    // With resume off, the track and time stored earlier stay as they are.
    if (settings_.resume != 1) return;
    settings_.resumeTrack = current_;
    settings_.resumeTime = static_cast<int32_t>(player_.GetPosition());
}

void Playlist::ClosePlayer() {
    player_.Stop();
    player_.Close();
    player_.CloseOutputDevice();
    PlayerClosed();
}

}  // namespace tl
