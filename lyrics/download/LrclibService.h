#pragma once
// LRCLIB, the open lyrics database: "/api/search" by title and artist, "/api/get" by title, artist
// and duration. Answers are JSON records {id, trackName, artistName, albumName, duration,
// instrumental, plainLyrics, syncedLyrics}; the lyrics come inside the answer. Pure functions; the
// requests are made by LyricsDownload.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/download/LyricsMatch.h"

namespace tl {

inline constexpr std::u16string_view kLrclibDefaultAddress = u"https://lrclib.net";

// base + "/api/search?track_name=T[&artist_name=A]" (no artist when it is empty).
std::string LrclibSearchUrl(std::u16string_view base, std::u16string_view title, std::u16string_view artist);
// base + "/api/get?track_name=T&artist_name=A&duration=S", S in whole seconds.
std::string LrclibGetUrl(std::u16string_view base, std::u16string_view title, std::u16string_view artist,
                         int64_t durationSeconds);

// Percent-encoding of UTF-8 for a query value: unreserved characters stay, everything else %XX.
std::string QueryEscape(std::u16string_view text);

// An "/api/search" answer: a JSON array of records. nullopt when the text is not such an array;
// elements that are not records are skipped, as are fields of the wrong type.
std::optional<std::vector<LyricsMatch>> ParseLrclibList(std::string_view json);
// An "/api/get" answer: one record. nullopt when the text is not a JSON object.
std::optional<LyricsMatch> ParseLrclibRecord(std::string_view json);

// True when the record has something to store: synced or plain text that is not blank.
bool HasLyrics(const LyricsMatch& match);

// The file to store for a record: the synced text as LRC (".lrc"), or, without it, the plain
// text (".txt", which the reader spreads three seconds apart). The text is written as UTF-16
// little-endian after its byte-order mark, so it reads the same whatever "LyricsEncode" says.
// Lines end in a line feed, as the program's own LRC files do.
struct LyricsFileBytes {
    bool synced = false;
    std::string bytes;
};
std::optional<LyricsFileBytes> LrclibFile(const LyricsMatch& match);

}  // namespace tl
