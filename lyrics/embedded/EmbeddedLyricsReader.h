#pragma once
// Lyrics stored inside a track's tags, read with TagLib: ID3v2 SYLT (synchronised) and USLT frames
// (MP3, WAV, AIFF), the Vorbis comments "LYRICS" and "UNSYNCEDLYRICS" (Ogg, FLAC, Opus), MP4's
// lyrics item and whatever else TagLib presents as "LYRICS".
//
// Runs on the thread that loads the lyrics (the user-interface thread); it reads the tags only,
// not the audio, so a load stays short. Never throws: a file TagLib cannot read, or a broken tag,
// gives no lyrics.
#include <optional>
#include <string>

#include "lyrics/LrcParser.h"
#include "lyrics/embedded/EmbeddedLyricsText.h"

namespace tl {

// The lyrics in the tags of a track. Empty when the path is not a regular file (a stream address,
// a folder, a pipe), TagLib does not know the file or its tags hold none.
EmbeddedLyrics ReadEmbeddedLyrics(const std::u16string& trackPath);

// ReadEmbeddedLyrics, then ChooseEmbeddedLyrics: what a document should show.
std::optional<LyricsContent> EmbeddedLyricsForTrack(const std::u16string& trackPath);

}  // namespace tl
