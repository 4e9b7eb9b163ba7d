#pragma once
// One playlist item. A new entry is all zero: no title, no format, no tags, not played.
#include <cstdint>
#include <string>

#include "engine/Types.h"

namespace tl {

struct PlaylistEntry {
    std::u16string path;      // full file path, or a URL beginning with "http://" or "https://"
    std::u16string title;     // given by a playlist file, or remembered by EntryText
    TrackFormatInfo format;   // from the engine each time the entry opens
    TrackTagInfo tags;        // ReadFileTags when added without a title; GetTags on each open
    int32_t played = 0;       // opened during the present shuffle round
    bool failed = false;      // could not be played since the last entry that played to its end
    uint32_t sortState = 0;   // only while sorting: kSortCurrent | the row's selection/focus bits
};

constexpr uint32_t kSortCurrent = 0x8000;

}  // namespace tl
