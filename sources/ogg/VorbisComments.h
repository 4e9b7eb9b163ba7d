#pragma once
// Vorbis comments as the player shows them: seven named slots filled from the "NAME=value" user
// comments of a logical stream, and what the tag record and the stream title take from them.
// Pure functions over bytes; no decoder state.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/Types.h"

namespace tl {

struct VorbisCommentSlots {
    enum Slot { kDate, kTrackNumber, kTitle, kArtist, kAlbum, kGenre, kComment, kCount };
    static constexpr int kChars = 64;   // 63 characters and the terminator
    std::array<std::array<char16_t, kChars>, kCount> text{};

    std::u16string_view Get(Slot s) const;
    bool Empty() const;
};

// Adds the comments to the slots. A comment without "=" or with a name other than DATE,
// TRACKNUMBER, TITLE, ARTIST, ALBUM, GENRE or COMMENT (ASCII letters compared without case; a
// space before "=" is part of the name) is skipped; a later comment of a name replaces an earlier
// one. Values are read as UTF-8 the lenient way old players do: a continuation byte where a
// character should start, a NUL or a sequence cut by the end stops the value; four-byte sequences
// read as three-byte ones (16 bits kept); at most 63 characters.
void AddVorbisComments(std::span<const std::string_view> comments, VorbisCommentSlots& slots);

// The value converted on its own (what a slot receives).
std::u16string DecodeCommentValue(std::string_view value);

// The tag record from the slots: title, artist, album, comment and genre replaced, the track
// number parsed from the start of TRACKNUMBER ("3/12" gives 3, a letter first gives 0), the year
// left as it was (DATE is not used).
void FillTrackTagInfo(const VorbisCommentSlots& slots, TrackTagInfo& out);

// The stream title a station's Ogg comments announce: "ARTIST - TITLE", or the title alone; none
// without a title.
std::optional<std::u16string> OggStreamTitle(const VorbisCommentSlots& slots);

}  // namespace tl
