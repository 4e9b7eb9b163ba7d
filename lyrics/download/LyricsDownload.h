#pragma once
// The lyrics download client: a search for a title and singer on the chosen service, and the
// download of one result as the lyrics file of a track. Each call is one blocking job that the
// dialog runs on a worker thread; it takes everything it needs by value and hands back what the
// dialog must apply on its own thread (the results, the messages, the new cached search address),
// so the job never touches the dialog, the settings or the playlist.
//
// A stop token ends a job early (the dialog closing, the user stopping a slow server); a stopped
// job reports Cancelled and changes nothing.
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "lyrics/download/LyricsMatch.h"

namespace tl {

enum class LyricsSource : int32_t {
    SearchService = 0,   // the "songsearch.htm" service; used only when its address is set
    Lrclib = 1,
};

struct LyricsServiceConfig {
    LyricsSource source = LyricsSource::SearchService;
    std::u16string baseDocument;     // the setting; empty: the search service is not configured
    std::u16string user = u"qivromet";
    std::u16string pass = u"qivromet";
    std::u16string searchAddress;    // the cached "SearchURL"; empty: ask the base document first
    std::u16string lrclibAddress;    // e.g. "https://lrclib.net"
};

// The service a search goes to: the search service only when its base document is configured.
LyricsSource EffectiveSource(const LyricsServiceConfig& config);

struct LyricsQuery {
    std::u16string singer;
    std::u16string title;
    int64_t durationMs = 0;   // 0: unknown (LRCLIB then searches by title and singer only)
};

enum class SearchStatus {
    Found,           // at least one row
    NoTitle,         // 40121
    ConnectFailed,   // 40114
    NothingFound,    // 40120
    Cancelled,
};

struct SearchOutcome {
    SearchStatus status = SearchStatus::ConnectFailed;
    std::vector<LyricsMatch> matches;
    // The cached search address after the search, when it changed (asked from the base document,
    // or forgotten after a failed search request).
    std::optional<std::u16string> searchAddress;
};

SearchOutcome SearchLyrics(const LyricsServiceConfig& config, const LyricsQuery& query, std::stop_token stop = {});

enum class DownloadStatus {
    Stored,          // 40118
    NothingToFetch,  // the row has no address: nothing happens
    ConnectFailed,   // 40114 (also an answer over 1 MiB, or one that is not a 2xx answer)
    CreateFailed,    // 40119
    Instrumental,    // an LRCLIB record of a track without words
    NoLyrics,        // an LRCLIB record without text
    Cancelled,
};

struct DownloadOutcome {
    DownloadStatus status = DownloadStatus::ConnectFailed;
    std::u16string storedPath;   // the file written
};

// Stores a result as the lyrics file whose ".lrc" path is given (LyricsPathForTrack of the
// dialog's entry). A search-service result is fetched and stored byte for byte at that path; an
// LRCLIB result is stored from its record, at that path when it has synced lyrics and at the
// ".txt" beside it when it has plain lyrics only. The file is replaced in one step: whatever
// fails, an existing file stays as it was.
DownloadOutcome DownloadLyrics(const LyricsMatch& match, const std::u16string& lrcPath, std::stop_token stop = {});

// The message id each outcome shows (0: none).
int MessageFor(SearchStatus status);
int MessageFor(DownloadStatus status);

inline constexpr size_t kDownloadMaxBytes = 1u << 20;

}  // namespace tl
