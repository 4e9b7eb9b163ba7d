#pragma once
// Playlists that stations hand out instead of the stream itself (an M3U or PLS file linked from
// their web pages): recognised by content type or by the URL's extension, and read for the
// stream URLs they list. Pure functions, any thread.
#include <string>
#include <string_view>
#include <vector>

namespace tl {

// The most of a playlist body that is read; the rest is ignored.
constexpr size_t kMaxStationPlaylistBytes = 64 * 1024;

enum class StationPlaylistKind { kNone, kM3u, kPls };

// contentType lower case without parameters (as ResponseHead gives it); url the address asked for.
StationPlaylistKind StationPlaylistKindOf(std::string_view contentType, std::string_view url);

// The stream URLs ("http://", "https://") the playlist lists, in order, without repeats.
std::vector<std::string> StationPlaylistUrls(StationPlaylistKind kind, std::string_view body);

}  // namespace tl
