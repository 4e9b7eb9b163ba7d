// Answers of the lyrics search service of any bytes: the line splitter, and the same bytes as
// typed text (escaping) and as an address (made fit for sending).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lyrics/download/HttpFetch.h"
#include "lyrics/download/SearchService.h"
#include "platform/Text.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const auto rows = tl::ParseSearchAnswer(bytes);
    size_t separators = 0;
    for (char c : bytes) separators += c == '`';
    Check(rows.size() * 2 <= separators);
    for (const tl::LyricsMatch& m : rows) {
        Check(m.singer.find(u'`') == std::u16string::npos);
        Check(m.song.find(u'`') == std::u16string::npos);
        for (const std::u16string* s : {&m.singer, &m.song, &m.address})
            Check(s->find_first_of(u"\r\n") == std::u16string::npos);
        // The address goes back out byte for byte.
        const std::string out = tl::PathToNative(m.address);
        Check(bytes.find(out) != std::string_view::npos);
    }

    const std::string escaped = tl::EscapeSearchText(tl::SystemToUtf16(bytes));
    Check(escaped.size() <= tl::kEscapedTextMaxBytes);
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c == '%') {
            Check(i + 2 < escaped.size() && IsHex(escaped[i + 1]) && IsHex(escaped[i + 2]));
            i += 2;
        } else {
            Check((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
        }
    }

    for (char c : tl::AddressForTransport(bytes)) {
        const auto b = static_cast<unsigned char>(c);
        Check(b > 0x20 && b < 0x7F);
    }
    return 0;
}
