#pragma once
// Where a track's lyrics file lives. Toolkit-free and settings-free: the caller passes the three
// lyrics settings in a LyricsOptions record (the settings store fills it).
#include <cstdint>
#include <string>

namespace tl {

struct LyricsOptions {
    uint32_t codePage = 0;         // "LyricsEncode": code page of files without a byte-order mark
    bool useFolder = false;        // "UseFolder": lyrics lie in lyricsFolder, not beside the tracks
    std::u16string lyricsFolder;   // "LyricsFolder": a prefix used exactly as stored (normally ends in '/')
};

// The ".lrc" path of a track: beside the track, or lyricsFolder + the track's file name when
// useFolder is set and the folder is not empty (no separator is put in between); then everything
// from the last "." of the whole result on is replaced by ".lrc" (".lrc" is appended when there is
// no "."). "/Music/a.b.mp3" gives "/Music/a.b.lrc".
std::u16string LyricsPathForTrack(const std::u16string& trackPath, const LyricsOptions& options);

// The plain-text fall-back of a lyrics path: its last three characters replaced by "txt".
std::u16string PlainTextLyricsPath(const std::u16string& lyricsPath);

}  // namespace tl
