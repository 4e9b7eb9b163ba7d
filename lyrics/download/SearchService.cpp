/*
 * Turns the search setting into a base document address, builds the request from the script's
 * address and the typed texts, and splits the answer into LyricsMatch rows. Text comes in as
 * UTF-16, travels as bytes of the system code page, and is converted back when the answer is
 * parsed. The functions share no state.
 */
#include "lyrics/download/SearchService.h"

#include "platform/Text.h"

namespace tl {

namespace {

bool IsAsciiLetter(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }

void AppendEscaped(std::string& out, std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    for (char ch : bytes) {
        // The unsigned cast keeps b >> 4 within 0 to 15 for bytes above 127: 0xE9 gives "%E9".
        const auto b = static_cast<unsigned char>(ch);
        if (IsAsciiLetter(b)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
}

}  // namespace

std::u16string BaseDocumentAddress(std::u16string_view setting) {
    std::u16string address(setting);
    if (address.empty()) return address;
    // The search for a path begins after "://", whose own slashes would otherwise count as one.
    size_t hostStart = 0;
    if (const size_t scheme = address.find(u"://"); scheme != std::u16string::npos) {
        hostStart = scheme + 3;
    } else {
        address = u"http://" + address;
        hostStart = 7;
    }
    if (address.find(u'/', hostStart) == std::u16string::npos) address += u"/songsearch.htm";
    return address;
}

std::string EscapeSearchText(std::u16string_view text) {
    if (text.size() > kTypedTextMaxChars) text = text.substr(0, kTypedTextMaxChars);
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // One character at a time (a surrogate pair is one), so a cut never splits a character.
        size_t len = 1;
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            len = 2;
        std::string piece;
        AppendEscaped(piece, Utf16ToSystem(text.substr(i, len)));
        // The whole escaped character must fit: with 252 bytes written, a three-byte character
        // needs 9 more, and 261 exceeds 259. The loop stops there rather than trying a shorter
        // character further on.
        if (out.size() + piece.size() > kEscapedTextMaxBytes) break;
        out += piece;
        i += len;
    }
    return out;
}

std::string BuildSearchRequest(std::u16string_view searchAddress, std::u16string_view singer,
                               std::u16string_view title, std::u16string_view user, std::u16string_view pass) {
    std::string url = PathToNative(searchAddress);
    url += "?singer=" + EscapeSearchText(singer);
    url += "&title=" + EscapeSearchText(title);
    url += "&lang=ENG";
    url += "&user=" + EscapeSearchText(user);
    url += "&pass=" + EscapeSearchText(pass);
    url += "&count=15";
    return url;
}

std::vector<LyricsMatch> ParseSearchAnswer(std::string_view answer) {
    std::vector<LyricsMatch> out;
    size_t pos = 0;
    while (pos < answer.size()) {
        const size_t end = answer.find_first_of("\r\n", pos);
        const std::string_view line = answer.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // After "\r\n" this leaves pos on the line feed, so the next round sees an empty line and
        // skips it.
        pos = end == std::string_view::npos ? answer.size() : end + 1;
        if (line.empty()) continue;
        const size_t first = line.find('`');
        if (first == std::string_view::npos) continue;
        // For "A`B`C`D", first is 1 and second is 3: singer "A", song "B", address "C`D".
        const size_t second = line.find('`', first + 1);
        if (second == std::string_view::npos) continue;
        LyricsMatch m;
        m.singer = SystemToUtf16(line.substr(0, first));
        m.song = SystemToUtf16(line.substr(first + 1, second - first - 1));
        // Kept byte for byte: the address goes back out exactly as the answer gave it.
        m.address = PathFromNative(line.substr(second + 1));
        out.push_back(std::move(m));
    }
    return out;
}

}  // namespace tl
