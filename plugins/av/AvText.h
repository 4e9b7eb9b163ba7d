#pragma once
// The plug-in's side of the text rules: the player hands in zero-terminated UTF-16 paths and
// fixed UTF-16 buffers; libavformat wants file names as the bytes on disk and gives tags as UTF-8.
#include <cstddef>
#include <string>

namespace tlav {

// The file name's bytes on disk: text in the locale's character set (UTF-8 when that is plain
// ASCII, as the player does); the lone surrogates U+DC80..U+DCFF are the player's escapes for bytes
// that did not decode and go out as those bytes. Empty when the path is null, empty or cannot be
// written in that character set.
std::string NativePath(const char16_t* path);

// The extension after the last dot of the last path component, ASCII letters lowered; empty
// when there is none.
std::u16string LowerExtension(const char16_t* path);

// UTF-8 into a buffer of `capacity` UTF-16 units, zero-terminated, cut at a whole character when
// too long; invalid bytes become U+FFFD. Returns the units written, the terminator not counted.
size_t CopyUtf8(const char* utf8, char16_t* out, size_t capacity);

// Writes an ASCII text into a UTF-16 buffer the same way.
size_t CopyAscii(const char* text, char16_t* out, size_t capacity);

}  // namespace tlav
