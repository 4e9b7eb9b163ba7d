#pragma once
// A container's tags into the player's record: the file-level tags first, then the audio
// stream's (Ogg keeps its comments there), for title, artist, album, comment, genre, year and
// track number.
#include "sources/other/DecoderPlugin.h"

struct AVFormatContext;

namespace tlav {

// Fills `tags` (cleared by the caller); true when any field was found.
bool ReadTags(const AVFormatContext* container, TrackTagInfo& tags);

// The leading number of "3", "03/12" or "2024-05-01"; 0 when there is none.
int32_t LeadingNumber(const char* text);

}  // namespace tlav
