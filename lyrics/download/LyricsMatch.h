#pragma once
// One row of the "Search Lyrics" result list, whichever service found it.
#include <optional>
#include <string>

namespace tl {

struct LyricsMatch {
    std::u16string singer;
    std::u16string song;

    // Search service: the address of the lyrics file, downloaded unchanged (empty: nothing to
    // download).
    std::u16string address;

    // LRCLIB: the record's own text, which the answer already carries.
    bool fromLrclib = false;
    int64_t lrclibId = 0;
    std::u16string album;
    double durationSeconds = 0;
    bool instrumental = false;
    std::optional<std::u16string> syncedLyrics;   // LRC text
    std::optional<std::u16string> plainLyrics;

    bool operator==(const LyricsMatch&) const = default;
};

}  // namespace tl
