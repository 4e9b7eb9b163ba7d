#pragma once
// The ID3v1 tag in the last 128 bytes of a file, and the table of ID3v1 genre names (148 names,
// numbers 0..147, in the spellings of the early published list). Any thread.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/FileReader.h"
#include "engine/Types.h"

namespace tl {

constexpr int kGenreCount = 148;
constexpr int kId3v1Size = 128;

// Empty view for numbers outside 0..147.
std::u16string_view GenreNameView(int number);
// Copies the name with its terminator into text (room for at least 23 characters); other numbers
// leave text untouched.
void GenreName(int number, char16_t* text);

// Reads the tag of the last 128 bytes. False when the bytes do not start with "TAG" (the record's
// text fields are then not to be used).
bool ParseId3v1(std::span<const uint8_t, kId3v1Size> tag, TrackTagInfo& out);
// Parses the last 128 bytes of an open file; the reader is left after them. False for a file
// shorter than a tag.
bool ReadId3v1(FileReader& reader, TrackTagInfo& out);
// The same through a private reader on the path.
bool ReadId3v1(const std::u16string& path, TrackTagInfo& out);

}  // namespace tl
