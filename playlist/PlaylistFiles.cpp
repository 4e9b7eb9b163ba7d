// Loading and saving playlist files through the playlist's own operations.
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "playlist/CaseFold.h"
#include "playlist/M3u.h"
#include "playlist/Playlist.h"
#include "playlist/Pls.h"

namespace tl {

namespace {

// Playlists are text files of a few kilobytes; a larger file is not read at all.
constexpr size_t kMaxPlaylistBytes = 16u << 20;

// The first three characters after the last "." of the file name, lower-cased.
std::u16string ExtensionKey(const std::u16string& path) {
    std::u16string name = FileNameOf(path);
    auto dot = name.rfind(u'.');
    if (dot == std::u16string::npos) return {};
    return FoldCase(std::u16string_view(name).substr(dot + 1, 3));
}

}  // namespace

bool Playlist::IsPlaylistFile(const std::u16string& path) {
    // A station's playlist address is an entry of its own: the stream client fetches and follows it.
    if (IsUrl(path)) return false;
    std::u16string key = ExtensionKey(path);
    return key == u"m3u" || key == u"pls";
}

bool Playlist::AddListed(const std::u16string& path, const std::u16string& title) {
    std::u16string folded = FoldCase(path);
    if (path.empty() || AlreadyInPlaylistFolded(folded)) return false;
    // A file that is absent right now (an unmounted disk) stays the user's entry; only something
    // that exists and is no regular file (a folder, a pipe) is refused.
    struct stat st {};
    if (!IsUrl(path) && stat(PathToNative(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
    return AddPlayable(path, std::move(folded), title);
}

bool Playlist::AddRelative(const std::u16string& folder, const std::u16string& path, const std::u16string& title) {
    // Only an absolute path or a URL stands as written; anything else is relative to the folder.
    if (IsUrl(path) || IsAbsolutePath(path) || folder.empty()) return AddListed(path, title);
    if (folder.back() == u'/') return AddListed(folder + path, title);
    return AddListed(folder + u"/" + path, title);
}

bool Playlist::LoadPlaylist(const std::u16string& path) {
    std::u16string key = ExtensionKey(path);
    if (key != u"m3u" && key != u"pls") return true;
    std::string bytes;
    if (!ReadWholeFile(path, bytes, kMaxPlaylistBytes)) {
        struct stat st {};
        return lstat(PathToNative(path).c_str(), &st) != 0 && errno == ENOENT;
    }
    std::vector<PlaylistItem> items = key == u"m3u" ? ParseM3u(bytes) : ParsePls(bytes);
    const std::u16string folder = FolderOf(path);
    for (const auto& item : items) AddRelative(folder, item.path, item.title);
    return true;
}

bool Playlist::SavePlaylist(const std::u16string& path) {
    if (entries_.Empty()) {
        // An empty playlist leaves no file behind.
        return unlink(PathToNative(path).c_str()) == 0 || errno == ENOENT;
    }
    // Paths are written relative to the playlist's folder; a bare file name has none.
    std::u16string base = FolderOf(path);
    if (!base.empty() && base.back() != u'/') base += u'/';
    std::vector<M3uEntry> rows;
    rows.reserve(static_cast<size_t>(entries_.Count()));
    for (int32_t i = 0; i < entries_.Count(); ++i) {
        const PlaylistEntry* e = entries_.Get(i);
        rows.push_back({e->path, EntryText(i), e->format.durationMs});
    }
    // Written to a temp file and renamed over the old one, so a failed write keeps the old list.
    std::vector<std::u16string> leftOut;
    std::string text = FormatM3u(rows, base, &leftOut);
    if (listener_)
        for (const auto& p : leftOut) listener_->OnPathNotSaved(p);
    return WriteFileAtomically(path, text);
}

}  // namespace tl
