#pragma once
// Key lookup in the INI-like byte texts the program reads: PLS playlists and effect presets.
// Pure function over the file's text, so it can be tested and fuzzed without files.
//
// Rules (the handheld's reader, kept exactly):
// - Section lines begin with "["; the name is the text up to the first "]" and is compared
//   exactly (case matters). A "[" line without "]" names no section.
// - Only the FIRST section with a matching name is searched; the next "[" line ends it.
// - Inside it, lines beginning with ";" are comments and lines without "=" are skipped. The key
//   is the text before the first "=", compared exactly (case and spaces matter).
// - The value is the text after that "=", with its line end and then all trailing spaces
//   removed; leading spaces stay. It is converted from the system code page to UTF-16.
// Line ends may be LF or CRLF. A UTF-8 byte-order mark at the start of the text is skipped.
// Values are returned whole; a caller with a fixed-size field refuses one that does not fit.
#include <optional>
#include <string>
#include <string_view>

namespace tl {

// Section and key are given as UTF-16 and compared in the system code page.
std::optional<std::u16string> ReadIniValue(std::string_view text, std::u16string_view section,
                                           std::u16string_view key);

// The same lookup on bytes: the value as it stands in the file (no conversion).
std::optional<std::string> ReadIniBytes(std::string_view text, std::string_view section,
                                        std::string_view key);

// The C library's decimal conversion (atoi): leading white space, an optional sign, digits; stops
// at the first other character; no digits gives 0. Out-of-range values clamp to the int32 range.
int ParseIniInt(std::u16string_view value);

}  // namespace tl
