#pragma once
// Text inside the program is UTF-16 (std::u16string). These convert at the edges: UTF-8, the
// locale's character set (the "system code page") and the lyrics code pages through iconv.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

std::u16string Utf8ToUtf16(std::string_view s);   // invalid bytes become U+FFFD
std::string Utf16ToUtf8(std::u16string_view s);   // lone surrogates become U+FFFD

// The locale's character set after setlocale(LC_ALL, ""): its iconv name, or "UTF-8" when the
// locale is plain ASCII (the C/POSIX locale of servers and CI) or cannot be read.
const std::string& SystemCharset();

// Code pages as the settings name them: 0 = the system charset; 936, 950, 1256, 932, 949, 874 and
// any other number map to "CP<n>" (950 to BIG5 when the iconv has no CP950).
std::string CodePageCharset(uint32_t codePage);

// Byte text in a charset to UTF-16. Bytes that do not decode are replaced with U+FFFD and decoding
// goes on; nullopt only when iconv does not know the charset.
std::optional<std::u16string> DecodeCharset(std::string_view bytes, const std::string& charset);
// UTF-16 to a charset; characters it cannot hold become '?'. nullopt when the charset is unknown.
std::optional<std::string> EncodeCharset(std::u16string_view text, const std::string& charset);

// "UTF-8" or "UTF8" in any case.
bool IsUtf8Charset(const std::string& charset);

// DecodeCharset for many small pieces of one charset (a file read line by line): the converter is
// opened once. Each Decode starts from the initial shift state. Not thread-safe; one per reader.
class CharsetDecoder {
public:
    explicit CharsetDecoder(const std::string& charset);
    ~CharsetDecoder();
    CharsetDecoder(const CharsetDecoder&) = delete;
    CharsetDecoder& operator=(const CharsetDecoder&) = delete;

    bool Valid() const { return utf8_ || cd_ != nullptr; }  // false: iconv does not know it
    // Same rules as DecodeCharset; empty when the decoder is not valid.
    std::u16string Decode(std::string_view bytes);

private:
    bool utf8_ = false;
    void* cd_ = nullptr;  // iconv_t
    size_t unit_ = 1;     // bytes skipped past an undecodable unit
    std::string scratch_;
};

// The system code page in both directions (what the handheld called the ANSI code page).
std::u16string SystemToUtf16(std::string_view bytes);
std::string Utf16ToSystem(std::u16string_view text);

// File names on disk are the locale's bytes, normally UTF-8. A name need not be valid in that
// character set: each byte that does not decode becomes the lone surrogate U+DC00 + byte, and
// PathToNative turns it back into that byte, so any name survives the round trip unchanged.
std::string PathToNative(std::u16string_view path);
std::u16string PathFromNative(std::string_view native);

// Text fit for showing: every lone surrogate (an undecodable file-name byte among them) becomes
// U+FFFD.
std::u16string DisplayText(std::u16string_view text);

// ASCII-only helpers used by parsers that follow the handheld's rules.
char16_t AsciiLower(char16_t c);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
std::u16string ToLowerAscii(std::u16string_view s);
std::u16string AsciiToUtf16(std::string_view s);

}  // namespace tl
