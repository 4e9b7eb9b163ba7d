#pragma once
// What the desktop is told about the track loaded in the player: the texts of its tags, where it
// lives, how long it is and its lyrics as plain text.
//
// User-interface thread only (reads the playlist entry and the lyrics document).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

class LyricsDocument;
struct PlaylistEntry;

struct TrackMetadata {
    std::u16string title;
    std::u16string artist;
    std::u16string album;
    std::u16string location;   // the file's path or the stream's address
    bool isUrl = false;
    int64_t lengthMs = 0;      // 0 when unknown (a stream)
    std::optional<std::u16string> lyrics;

    bool operator==(const TrackMetadata&) const = default;
};

// The lines of the loaded lyrics in the order they are sung, one per line, without time tags;
// nullopt when no lyrics are loaded. A line sung twice appears twice.
std::optional<std::u16string> LyricsAsText(const LyricsDocument& document);

// The title is the stream's title when one came, else the tag's, else the text the playlist
// shows for the entry. Tag texts lose the padding some taggers leave.
TrackMetadata DescribeTrack(const PlaylistEntry& entry, std::u16string_view entryText,
                            std::u16string_view streamTitle, int64_t durationMs);

}  // namespace tl
