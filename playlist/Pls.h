#pragma once
// PLS playlists: "File1", "Title1", "File2"... of the section "playlist", read until the first
// number that has no file.
#include <string_view>
#include <vector>

#include "playlist/M3u.h"

namespace tl {

std::vector<PlaylistItem> ParsePls(std::string_view bytes);

}  // namespace tl
