/*
 * Holds the list of tracks and streams and changes it while keeping three things in step: the
 * count per case-folded path, the number of failed entries and the index of the current entry.
 * Additions pass the duplicate test, receive a title or tags and end in Append; single removals go
 * through Remove, after which DeleteEntry repairs the current index. Listener calls come after the
 * change they report, so a view can read the new state from inside the call.
 */
#include "playlist/Playlist.h"

#include <sys/stat.h>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "playlist/CaseFold.h"

namespace tl {

namespace {

// A field that is full has no terminating NUL, so the scan is bounded by kTagChars. The view
// points into the entry's own array and must not outlive it.
std::u16string_view TagText(const char16_t (&field)[kTagChars]) {
    size_t n = 0;
    while (n < kTagChars && field[n]) ++n;
    return {field, n};
}

}  // namespace

Playlist::Playlist(PlaybackPort& player, LyricsPort& lyrics, SettingsStore& settings,
                   PlaylistListener* listener)
    : player_(player), lyrics_(lyrics), settings_(settings), listener_(listener) {}

// --- bookkeeping shared by every change of the list

void Playlist::Append(std::unique_ptr<PlaylistEntry> e, std::u16string foldedPath) {
    // The key must be FoldCase of the entry's path, because Remove computes it that way to find
    // the count again.
    ++pathCount_[std::move(foldedPath)];
    int32_t i = entries_.Append(std::move(e));
    if (listener_) listener_->OnRowAdded(i);
}

// Leaves current_ alone, so the caller has to correct it afterwards.
std::unique_ptr<PlaylistEntry> Playlist::Remove(int32_t i) {
    std::unique_ptr<PlaylistEntry> e = entries_.RemoveAt(i);
    if (!e) return e;
    auto it = pathCount_.find(FoldCase(e->path));
    // With duplicates allowed a path can be counted twice: removing one takes 2 to 1 and keeps the
    // key, removing the other erases it. The duplicate test looks for the key alone, so a zero
    // count must not stay behind.
    if (it != pathCount_.end() && --it->second <= 0) pathCount_.erase(it);
    if (e->failed) --failedCount_;
    if (listener_) listener_->OnRowRemoved(i);
    return e;
}

void Playlist::ClearEntries() {
    entries_.Clear();
    pathCount_.clear();
    failedCount_ = 0;
    if (listener_) listener_->OnRowsCleared();
}

void Playlist::SetCurrent(int32_t i) {
    if (current_ == i) return;
    current_ = i;
    if (listener_) listener_->OnCurrentChanged(i);
}

void Playlist::PlayerClosed() {
    // Whatever was open is gone, so the next OpenEntry of the same index must open it again.
    lastOpenOk_ = false;
}

// --- path tests

bool Playlist::IsUrl(const std::u16string& path) {
    // The comparison is clamped to the string's length, so a path shorter than the prefix simply
    // fails to match.
    return path.compare(0, 7, u"http://") == 0 || path.compare(0, 8, u"https://") == 0;
}

bool Playlist::IsPlayableLocation(const std::u16string& path) {
    if (IsUrl(path)) return true;
    if (path.empty()) return false;
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted and a dangling one is
    // not.
    if (stat(PathToNative(path).c_str(), &st) != 0) return false;
    // Only regular files: opening a FIFO or a device node for playback would block or misbehave.
    return S_ISREG(st.st_mode);
}

bool Playlist::AlreadyInPlaylist(const std::u16string& path) const {
    return AlreadyInPlaylistFolded(FoldCase(path));
}

bool Playlist::AlreadyInPlaylistFolded(const std::u16string& foldedPath) const {
    return settings_.addExisting == 0 && pathCount_.count(foldedPath) != 0;
}

std::vector<std::u16string> Playlist::PlayableExtensions() const {
    std::vector<std::u16string> out = player_.FormatExtensions();
    for (const auto& ext : settings_.pluginExtensions) {
        if (ext.empty()) continue;
        bool known = false;
        // "OGG" is dropped when "ogg" is already there. AddFolder goes through the files once per
        // extension, so a repeated one would add the same file twice when duplicates are allowed.
        for (const auto& have : out) known = known || CompareNoCase(have, ext) == 0;
        if (!known) out.push_back(ext);
    }
    return out;
}

// --- adding and removing

bool Playlist::AddEntry(const std::u16string& path, const std::u16string& title) {
    std::u16string folded = FoldCase(path);
    // The duplicate test comes first because it needs no file system access.
    if (AlreadyInPlaylistFolded(folded) || !IsPlayableLocation(path)) return false;
    return AddPlayable(path, std::move(folded), title);
}

bool Playlist::AddPlayable(const std::u16string& path, std::u16string foldedPath, const std::u16string& title) {
    if (AlreadyInPlaylistFolded(foldedPath)) return false;
    auto e = std::make_unique<PlaylistEntry>();
    // An entry with a given title skips the tag read; its tags stay empty until OpenEntry fetches
    // them from the player.
    if (!title.empty()) {
        e->title = title;
    } else if (!IsUrl(path)) {
        if (!player_.ReadFileTags(path, e->tags)) e->tags = TrackTagInfo{};
    }
    e->path = path;
    Append(std::move(e), std::move(foldedPath));
    OpenFirstIfNoneCurrent();
    return true;
}

bool Playlist::DeleteEntry(int32_t i) {
    if (!Remove(i)) return false;
    if (entries_.Empty()) {
        player_.Close();
        PlayerClosed();
        SetCurrent(-1);
        lyrics_.Clear();
        if (listener_) listener_->OnRefresh();
    } else if (i == current_) {
        player_.Stop();
        // The following entry has moved into index i. Going through -1 makes OpenEntry see a
        // different index and really open it, instead of taking the deleted track for the open
        // one. With three entries, deleting current row 1 opens the new row 1; deleting current
        // row 2 finds i equal to the count and opens row 0.
        SetCurrent(-1);
        OpenEntry(i < entries_.Count() ? i : 0);
    } else if (i < current_) {
        // The same track stays open and just has a lower index: with current 4, deleting row 1
        // gives 3.
        SetCurrent(current_ - 1);
    }
    return true;
}

void Playlist::DeleteAllEntries() {
    player_.Stop();
    player_.Close();
    PlayerClosed();
    SetCurrent(-1);
    ClearEntries();
    if (listener_) listener_->OnRefresh();
}

bool Playlist::MoveEntryUp(int32_t i) {
    if (i <= 0 || i >= entries_.Count()) return false;
    entries_.Swap(i, i - 1);
    // The current index follows its entry, so the open track is not touched by the move.
    if (current_ == i) SetCurrent(i - 1);
    else if (current_ == i - 1) SetCurrent(i);
    if (listener_) listener_->OnRowsSwapped(i - 1, i);
    return true;
}

bool Playlist::MoveEntryDown(int32_t i) {
    if (i < 0 || i >= entries_.Count() - 1) return false;
    entries_.Swap(i, i + 1);
    if (current_ == i) SetCurrent(i + 1);
    else if (current_ == i + 1) SetCurrent(i);
    if (listener_) listener_->OnRowsSwapped(i, i + 1);
    return true;
}

// --- sorting

struct Playlist::CompareParam {
    int32_t kind;
};

void Playlist::SortEntries(int32_t kind) {
    if (kind != kSortByFileName && kind != kSortByFilePath && kind != kSortByArtist && kind != kSortReverse) return;
    for (int32_t i = 0; i < entries_.Count(); ++i) {
        // The view's bits are masked so that none of them can be mistaken for the current-entry
        // mark searched for below.
        uint32_t rowBits = listener_ ? (listener_->RowState(i) & ~kSortCurrent) : 0;
        entries_.Get(i)->sortState = (i == current_ ? kSortCurrent : 0) | rowBits;
    }
    if (kind == kSortReverse) {
        entries_.Reverse();
    } else {
        entries_.Sort([](const PlaylistEntry& a, const PlaylistEntry& b, const CompareParam& p) -> int {
            switch (p.kind) {
            case kSortByFileName: return CompareNoCase(FileNameOf(a.path), FileNameOf(b.path));
            case kSortByFilePath: return CompareNoCase(a.path, b.path);
            default: return TagText(a.tags.artist).compare(TagText(b.tags.artist));
            }
        }, CompareParam{kind});
    }
    int32_t found = -1;
    for (int32_t i = 0; i < entries_.Count(); ++i)
        if (entries_.Get(i)->sortState & kSortCurrent) found = i;
    // Assigned directly, not through SetCurrent, so that the listener hears of the new order first
    // and gets the current index even if it is unchanged. Reversing five entries moves current 1
    // to 3.
    current_ = found;
    if (listener_) {
        listener_->OnRowsReordered();
        listener_->OnCurrentChanged(current_);
    }
}

// --- texts

bool Playlist::EntryText(int32_t i, std::u16string& out) {
    PlaylistEntry* e = entries_.Get(i);
    if (!e) return false;
    if (IsUrl(e->path)) {
        std::u16string streamTitle;
        if (i == current_ && player_.GetStreamTitle(streamTitle) && !streamTitle.empty()) {
            // Remembered in the entry, so the row keeps the last stream title once another entry
            // is current.
            e->title = streamTitle;
            out = streamTitle;
        } else {
            out = e->title.empty() ? DisplayText(e->path) : e->title;
        }
        return true;
    }
    std::u16string_view tagTitle = TagText(e->tags.title);
    if (tagTitle.empty()) {
        if (e->title.empty()) {
            // A file name's undecodable bytes show as U+FFFD; the path itself keeps them.
            std::u16string name = DisplayText(FileNameOf(e->path));
            // Cuts at the last dot: "song.live.ogg" becomes "song.live". The result is stored, so
            // it is derived once and then serves as the entry's title while the tag title is
            // empty.
            auto dot = name.rfind(u'.');
            e->title = dot == std::u16string::npos ? name : name.substr(0, dot);
        }
        out = e->title;
        return true;
    }
    std::u16string_view artist = TagText(e->tags.artist);
    out.clear();
    if (!artist.empty()) {
        out.append(artist);
        out.append(u" - ");
    }
    out.append(tagTitle);
    return true;
}

std::u16string Playlist::EntryText(int32_t i) {
    std::u16string out;
    EntryText(i, out);
    return out;
}

std::vector<std::u16string> SplitCommandList(std::u16string_view list) {
    std::vector<std::u16string> out;
    size_t pos = 0;
    while (pos < list.size()) {
        size_t end = list.find(u'\0', pos);
        // A last string without its NUL is still taken, up to the end of the list.
        if (end == std::u16string_view::npos) end = list.size();
        if (end == pos) break;
        out.emplace_back(list.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

}  // namespace tl
