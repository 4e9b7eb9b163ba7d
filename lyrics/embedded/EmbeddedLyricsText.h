#pragma once
// Lyrics stored inside a track, as the tag reader found them, and their conversion into a lyrics
// document's lines and cues. Toolkit-free and TagLib-free: the reader (EmbeddedLyricsReader) fills
// an EmbeddedLyrics record, these functions turn it into a LyricsContent.
//
// Text that reads as LRC (a line that starts with a "[mm:ss" time tag) goes through the LRC reader;
// other text is spread three seconds a line, as a ".txt" lyrics file is. Synchronised lyrics (timed
// pieces) become one line per piece, or, when the pieces carry line breaks, one line per run of
// pieces between breaks with a word tag ("<mm:ss.xx>") in front of each piece.
//
// Value functions; no state, any thread.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/LrcParser.h"

namespace tl {

// One timed piece of synchronised lyrics: a line, a word or a syllable.
struct SyncedPiece {
    double start = 0.0;  // seconds from the start of the track
    std::u16string text;

    bool operator==(const SyncedPiece&) const = default;
};

struct EmbeddedLyrics {
    // Synchronised lyrics, one list per tag frame, in order of preference.
    std::vector<std::vector<SyncedPiece>> synced;
    // Unsynchronised texts (which may still be LRC), in order of preference.
    std::vector<std::u16string> texts;

    bool Empty() const { return synced.empty() && texts.empty(); }
};

// A tag may be as large as the file; what is taken from one is bounded like a lyrics file.
inline constexpr size_t kMaxEmbeddedTextUnits = 512 * 1024;  // UTF-16 units, 1 MiB
inline constexpr size_t kMaxSyncedPieces = 20000;

// True when some line of the text starts (after blanks) with a bracketed time tag "[m:s...]".
bool LooksLikeLrc(std::u16string_view text);

// A lyrics text as a document's contents: read as LRC when it looks like LRC, else as plain text.
// Lone carriage returns count as line ends. Text past kMaxEmbeddedTextUnits is not read.
LyricsContent LyricsTextToContent(std::u16string_view text);

// Timed pieces as a document's contents. Pieces with a start that is not finite are dropped, and
// only the first kMaxSyncedPieces are read.
LyricsContent SyncedPiecesToContent(std::span<const SyncedPiece> pieces);

// What the track's lyrics are: the first synchronised list that gives a cue, else the first text
// that reads as LRC and gives a cue, else the first text with anything but blanks in it. nullopt
// when there is none.
std::optional<LyricsContent> ChooseEmbeddedLyrics(const EmbeddedLyrics& found);

}  // namespace tl
