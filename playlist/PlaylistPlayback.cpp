// Which entry plays next, opening and playing entries, the transport commands and what happens
// when the engine reports that a track has ended.
#include "platform/Tick.h"
#include "playlist/Playlist.h"

namespace tl {

// The list must not be empty, since n is the divisor; NextIndex ensures this by checking current_
// first.
int32_t Playlist::RandomIndex() {
    // Draws until an entry not yet played this round comes up, as the shuffle always did; after
    // a long unlucky run (a weak generator can cycle) a scan from a random start finishes the job.
    const int32_t n = entries_.Count();
    // The limit grows with the list: 10 entries allow 704 draws before the scan takes over.
    for (int32_t tries = 0; tries < 64 * n + 64; ++tries) {
        int32_t i = static_cast<int32_t>(random_() % static_cast<uint32_t>(n));
        if (entries_.Get(i)->played == 0) return i;
    }
    int32_t start = static_cast<int32_t>(random_() % static_cast<uint32_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        int32_t i = (start + k) % n;
        if (entries_.Get(i)->played == 0) return i;
    }
    return start;
}

// Gives -1 when there is no current entry or the list ends here. With three entries, current 2 and
// no repeat or shuffle, a track that ends by itself gets -1, while the Next command passes
// automatic as false and wraps to 0.
int32_t Playlist::NextIndex(bool automatic, bool stopAtEnd) {
    if (current_ < 0 || current_ >= entries_.Count()) return -1;
    const bool endStops = stopAtEnd || (automatic && settings_.repeat == kRepeatNone);
    if (settings_.shuffle) {
        for (int32_t i = 0; i < entries_.Count(); ++i)
            if (entries_.Get(i)->played == 0) return RandomIndex();
        // The round is over, and the flags are cleared even when -1 is returned. ListEnded depends
        // on that: its own call to NextIndex then finds unplayed entries and can draw one.
        ResetPlayedFlags();
        if (endStops) return -1;
        return RandomIndex();
    }
    if (current_ < entries_.Count() - 1) return current_ + 1;
    return endStops ? -1 : 0;
}

int32_t Playlist::PreviousIndex() const {
    if (current_ < 0) return -1;
    // No history of the shuffle is kept, so going back means the current entry again.
    if (settings_.shuffle) return current_;
    return current_ > 0 ? current_ - 1 : entries_.Count() - 1;
}

int32_t Playlist::ResetPlayedFlags() {
    for (int32_t i = 0; i < entries_.Count(); ++i) entries_.Get(i)->played = 0;
    return entries_.Count();
}

bool Playlist::OpenEntry(int32_t i) {
    BusyScope busy(listener_);
    PlaylistEntry* e = entries_.Get(i);
    if (!e) return false;
    player_.Stop();
    if (listener_) listener_->OnRefresh();
    player_.ApplyOutputSettings();
    // The entry is still open in the player, so having stopped it is enough. PlayerClosed clears
    // lastOpenOk_ to keep this shortcut from being taken after a close.
    if (i == current_ && lastOpenOk_) return true;

    bool ok;
    if (IsUrl(e->path)) {
        ok = player_.OpenUrl(e->path);
    } else {
        ok = player_.OpenFile(e->path);
        if (ok) lyrics_.LoadForTrack(e->path);
    }
    if (ok) {
        player_.GetFormatInfo(e->format);
        TrackTagInfo tags;
        // Tags read when the entry was added survive if the player has none to give.
        if (player_.GetTags(tags)) e->tags = tags;
        if (settings_.shuffle) e->played = 1;
    }
    // Set even when opening failed, so that NextIndex goes on from the failed entry and not from
    // the one before it. The false lastOpenOk_ makes another try at this index open it anew.
    SetCurrent(i);
    lastOpenOk_ = ok;
    if (listener_) {
        listener_->OnEntryOpened(i, ok);
        listener_->OnRowTextChanged(i);
        listener_->OnRefresh();
    }
    return ok;
}

// An index of -1 stands for the current entry. The current entry is played without being opened
// first; if Play fails, one second attempt follows through OpenEntry.
bool Playlist::PlayEntry(int32_t i) {
    if (listener_) listener_->OnPlayEntry();
    const int32_t index = i == -1 ? current_ : i;
    if (i == -1 || i == current_) {
        if (!lyrics_.IsLoaded())
            if (const PlaylistEntry* e = entries_.Get(index)) lyrics_.LoadForTrack(e->path);
    } else if (!OpenEntry(i)) {
        return false;
    }
    player_.ApplyOutputSettings();
    if (player_.Play()) return true;
    // When the entry counts as open this merely stops the player and applies the output settings
    // again; after a close or a failed open it opens the entry afresh.
    if (!OpenEntry(index)) return false;
    player_.ApplyOutputSettings();
    return player_.Play();
}

void Playlist::PlayOnward(int32_t index) {
    if (!entries_.Get(index)) return;
    for (;;) {
        if (PlayEntry(index)) return;
        // With three unplayable entries and repeat all, the failure count goes 1, 2, 3 and the
        // third call returns false, which ends the loop.
        if (!NoteFailure(index)) return;   // a whole round failed: stop rather than loop
        index = NextIndex(true, false);
        if (index == -1) {
            ListEnded();
            return;
        }
    }
}

bool Playlist::NoteFailure(int32_t i) {
    PlaylistEntry* e = entries_.Get(i);
    if (!e) return false;
    if (listener_) listener_->OnEntryFailed(i);
    // An entry that fails again is not counted twice, or the count could reach the list's size
    // while some entries are still untried.
    if (!e->failed) {
        e->failed = true;
        ++failedCount_;
    }
    // Counted as taken this shuffle round, or the shuffle would keep drawing it.
    if (settings_.shuffle) e->played = 1;
    return failedCount_ < entries_.Count();
}

// Runs when a track ends without error or when PlayPause starts from stopped, not as soon as Play
// succeeds: tracks that start and then break off would otherwise follow one another without end.
void Playlist::ClearFailures() {
    if (failedCount_ == 0) return;
    for (int32_t i = 0; i < entries_.Count(); ++i) entries_.Get(i)->failed = false;
    failedCount_ = 0;
}

void Playlist::ListEnded() {
    if (listener_) listener_->OnRefresh();
    if (settings_.shuffle) {
        const int32_t again = NextIndex(true, false);
        if (again != -1) OpenEntry(again);
    } else {
        OpenEntry(0);
    }
}

void Playlist::OpenFirstIfNoneCurrent() {
    if (current_ == -1 && entries_.Count() > 0) OpenEntry(0);
}

// --- commands

void Playlist::PlayPause(int32_t selectedRow) {
    const PlayState state = player_.GetState();
    const bool rowValid = selectedRow >= 0 && selectedRow < entries_.Count();
    if (state == kStopped) {
        // A start by the user gives entries that failed earlier another chance.
        ClearFailures();
        PlayOnward(rowValid ? selectedRow : current_);
    } else if (rowValid && selectedRow != current_) {
        PlayEntry(selectedRow);
    } else {
        player_.Pause();
    }
}

void Playlist::StopCommand() {
    const PlayState state = player_.GetState();
    // The position has to be read before Stop is called below.
    if (settings_.resume == 1 && state != kStopped)
        settings_.resumeTime = static_cast<int32_t>(player_.GetPosition());
    if (state == kStopped) player_.CloseOutputDevice();
    player_.Stop();
    if (settings_.shuffle) {
        ResetPlayedFlags();
        // A new shuffle round begins, with the current entry already counted as taken.
        if (PlaylistEntry* e = entries_.Get(current_)) e->played = 1;
    }
    if (settings_.resume == 1) {
        // Stopping at position 83000 seeks back to 83000, so the place is kept; the saved value is
        // then zeroed, and a second stop seeks to 0.
        player_.Seek(settings_.resumeTime);
        settings_.resumeTime = 0;
    }
    if (listener_) listener_->OnRefresh();
}

void Playlist::PreviousCommand() {
    // Read before OpenEntry, which stops the player and would hide that a track was playing.
    const bool wasStopped = player_.GetState() == kStopped;
    OpenEntry(PreviousIndex());
    if (!wasStopped) PlayEntry(-1);
}

void Playlist::NextCommand() {
    const bool wasStopped = player_.GetState() == kStopped;
    OpenEntry(NextIndex(false, false));
    if (!wasStopped) PlayEntry(-1);
}

void Playlist::SetRepeat(int32_t mode) {
    settings_.repeat = mode;
    if (listener_) listener_->OnRefresh();
}

void Playlist::ToggleShuffle() {
    if (settings_.shuffle) {
        settings_.shuffle = 0;
        ResetPlayedFlags();
    } else {
        settings_.shuffle = 1;
        random_.seed(TickCount());
        // Keeps the current entry from being drawn again in the round that starts here.
        if (PlaylistEntry* e = entries_.Get(current_)) e->played = 1;
    }
    if (listener_) listener_->OnRefresh();
}

bool Playlist::ExecuteCommand(uint16_t id, int32_t selectedRow) {
    // True means that the id is known, not that the command had an effect: the results of deleting
    // and moving are dropped.
    switch (id) {
    case kCmdPlayPause: PlayPause(selectedRow); return true;
    case kCmdStop: StopCommand(); return true;
    case kCmdPrevious: PreviousCommand(); return true;
    case kCmdNext: NextCommand(); return true;
    case kCmdRew: player_.Seek(player_.GetPosition() - 5000); return true;
    case kCmdFF: player_.Seek(player_.GetPosition() + 5000); return true;
    case kCmdRepeat:
        // Steps up by one as far as kRepeatOne, then returns to kRepeatNone; a stored value
        // outside that range also becomes kRepeatNone.
        SetRepeat(settings_.repeat >= kRepeatNone && settings_.repeat < kRepeatOne ? settings_.repeat + 1 : kRepeatNone);
        return true;
    case kCmdRepeatNone: SetRepeat(kRepeatNone); return true;
    case kCmdRepeatAll: SetRepeat(kRepeatAll); return true;
    case kCmdRepeatOne: SetRepeat(kRepeatOne); return true;
    case kCmdShuffle: ToggleShuffle(); return true;
    case kCmdDelete: DeleteEntry(selectedRow); return true;
    case kCmdUp: MoveEntryUp(selectedRow); return true;
    case kCmdDown: MoveEntryDown(selectedRow); return true;
    case kCmdDeleteAll: DeleteAllEntries(); return true;
    case kCmdByFileName: SortEntries(kSortByFileName); return true;
    case kCmdByFilePath: SortEntries(kSortByFilePath); return true;
    case kCmdByArtist: SortEntries(kSortByArtist); return true;
    case kCmdReverse: SortEntries(kSortReverse); return true;
    default: return false;
    }
}

// --- engine notifications

void Playlist::OnPlayerState(PlayState state, bool error) {
    switch (state) {
    case kStopped: {
        player_.Stop();
        if (listener_) listener_->OnRefresh();
        if (error) {
            // The track failed while playing: the next one plays instead, by the same rule as an
            // entry that does not open (with repeat one too, or it would fail forever).
            player_.Close();
            PlayerClosed();
            // Once all entries have failed, playback stays stopped and nothing further is opened.
            if (!NoteFailure(current_)) return;
        } else {
            ClearFailures();
            if (settings_.repeat == kRepeatOne) {
                // Replays the same entry; if that fails, PlayOnward moves on to the next one.
                PlayOnward(current_);
                return;
            }
        }
        const int32_t index = NextIndex(true, false);
        if (index == -1) ListEnded();
        else PlayOnward(index);
        return;
    }
    case kPlaying:
        if (PlaylistEntry* e = entries_.Get(current_)) {
            // OpenEntry read the format before playback began, so it is fetched again now that the
            // track runs, and the row's text is refreshed with it.
            player_.GetFormatInfo(e->format);
            if (listener_) listener_->OnRowTextChanged(current_);
        }
        if (listener_) listener_->OnRefresh();
        return;
    default:
        if (listener_) listener_->OnRefresh();
        return;
    }
}

}  // namespace tl
