#pragma once
// The input side of lyrics files: the bytes of a file, and the line reader both lyrics readers
// share.
//
// A file that starts with FF FE is read in Unicode mode (UTF-16 little-endian after the mark),
// any other in multi-byte mode through the lyrics code page. A read takes at most 2047 units
// (UTF-16 characters, or bytes in multi-byte mode) up to and including a line feed; the line feed
// and a carriage return before it stay in the line, so a longer physical line comes out as several
// lines. The read that meets the end of the file with nothing left yields an empty line. A NUL ends
// the text of the line it is in, as it would end a zero-terminated buffer.
//
// Not thread-safe; one reader per file read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Text.h"

namespace tl {

// Lyrics files are a few kilobytes; anything past this is not read (the rest of a larger file is
// ignored, as if the file ended there).
inline constexpr size_t kMaxLyricsFileBytes = 1u << 20;

// Up to maxBytes of a regular file. False when it cannot be opened or is not a regular file
// (a folder, a pipe or a device named like a lyrics file counts as missing).
bool ReadLyricsFile(const std::u16string& path, std::string& out, size_t maxBytes = kMaxLyricsFileBytes);

// The charset that a lyrics code page reads with: 0 the locale's, 936/950/1256/932/949/874 by their
// iconv names. A code page iconv does not know falls back to the locale's charset.
std::string LyricsCharset(uint32_t codePage);

class LyricsLineReader {
public:
    static constexpr size_t kMaxLineUnits = 2047;

    // fileBytes must outlive the reader.
    LyricsLineReader(std::string_view fileBytes, uint32_t codePage);
    LyricsLineReader(std::string&&, uint32_t) = delete;  // would dangle

    bool Unicode() const { return unicode_; }
    bool AtEnd() const { return eof_; }
    std::u16string ReadLine();

private:
    std::u16string ReadUnicode();
    std::u16string ReadMultiByte();

    std::string_view bytes_;
    size_t pos_ = 0;
    bool eof_ = false;
    bool unicode_ = false;
    std::string charset_;
    CharsetDecoder decoder_;
};

}  // namespace tl
