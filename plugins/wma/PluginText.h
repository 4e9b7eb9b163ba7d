#pragma once
// The plug-in's side of the text rules: the player hands in zero-terminated UTF-16 paths and
// 260-character buffers; GStreamer wants file names as the bytes on disk and gives UTF-8 back.
#include <cstddef>
#include <string>

namespace orrindec {

// True when the path ends in ".wma" in any case; a path shorter than four characters never does.
bool HasWmaExtension(const char16_t* path);

// The file name's bytes on disk. Text is written in the locale's character set (UTF-8 when that
// is plain ASCII, as the player does); the lone surrogates U+DC80..U+DCFF are the player's escapes
// for bytes that did not decode and go out as those bytes, so any name reaches the same file.
// Empty when the path is null or empty.
std::string NativePath(const char16_t* path);

// Writes UTF-8 text into a buffer of `capacity` UTF-16 units, zero-terminated, cut at a whole
// character when it is too long. Returns the units written (the terminator not counted).
size_t CopyUtf8(const std::string& utf8, char16_t* out, size_t capacity);

}  // namespace orrindec
