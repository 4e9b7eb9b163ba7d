#pragma once
// M3U playlists as bytes in and out: the reader gives the path lines with the "#EXTINF" title
// that preceded each; the writer gives the text the player saves. Both use the system code page;
// paths keep the bytes that do not decode in it (see PathFromNative).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

struct PlaylistItem {
    std::u16string path;    // as written in the file (relative or absolute, or a URL)
    std::u16string title;   // empty when none was given
};

// Titles are cut to this many characters (the width of the entry's title field).
constexpr size_t kMaxTitleChars = 259;

std::vector<PlaylistItem> ParseM3u(std::string_view bytes);

struct M3uEntry {
    std::u16string path;
    std::u16string text;     // the entry's display text
    int32_t durationMs = 0;  // 0 when unknown (never opened)
};
// baseFolder: the playlist's folder with its trailing '/'; paths that begin with it are written
// relative to it when that form reads back the same, else in full. A path that no line can hold
// (a line feed, a NUL, trailing spaces or carriage return) is left out and added to leftOut.
std::string FormatM3u(const std::vector<M3uEntry>& entries, std::u16string_view baseFolder,
                      std::vector<std::u16string>* leftOut = nullptr);

// Cuts text to at most max code units without splitting a surrogate pair.
std::u16string CutText(std::u16string_view text, size_t max);

}  // namespace tl
