#pragma once
// The plug-in side of the player's text rules, for plug-ins that link nothing of the player but
// the table header: the player hands in zero-terminated UTF-16 paths and fixed UTF-16 buffers;
// the libraries underneath want file names as the bytes on disk and give text back as UTF-8.
#include <cstddef>
#include <string>

namespace tlplugin {

// The file name's bytes on disk, by the player's own rule: text in the locale's character set
// (UTF-8 when that is plain ASCII or cannot be converted to), characters it cannot hold as '?',
// lone surrogates as U+FFFD; the lone surrogates U+DC80..U+DCFF are the player's escapes for
// bytes that did not decode and go out as those bytes, so any name reaches the same file.
// Empty when the path is null or empty.
std::string NativePath(const char16_t* path);

// The extension after the last dot of the last path component, ASCII letters lowered; empty
// when there is none.
std::u16string LowerExtension(const char16_t* path);

// UTF-8 into a buffer of `capacity` UTF-16 units, zero-terminated, cut at a whole character when
// too long. Each byte that starts no valid character becomes one U+FFFD, as the player decodes.
// Returns the units written, the terminator not counted. A null text writes an empty one.
size_t CopyUtf8(const char* utf8, char16_t* out, size_t capacity);

// An ASCII text into a UTF-16 buffer the same way.
size_t CopyAscii(const char* text, char16_t* out, size_t capacity);

}  // namespace tlplugin
