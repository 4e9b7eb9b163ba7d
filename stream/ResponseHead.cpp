/*
 * Turns the bytes received so far into a verdict and, once the head is whole, into header values.
 * Nothing is kept between calls: after kIncomplete the caller passes the whole, longer buffer
 * again. The status code is judged from the first line alone, so an unwanted answer is refused
 * before its headers have arrived. Then the blank line is located, the lines before it are matched
 * against lower-case names, and the paired station headers are merged last.
 */
#include "stream/ResponseHead.h"

#include <algorithm>
#include <cctype>

namespace tl {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// " %*s %d": skip white space, a word, white space, then an optional sign and digits.
bool ScanStatusCode(std::string_view s, int& code) {
    // The first word is skipped unchecked, so "HTTP/1.1 200 OK" and "ICY 200 OK" both give 200.
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    if (i == s.size()) return false;
    while (i < s.size() && !IsSpace(s[i])) ++i;
    while (i < s.size() && IsSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    long v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        // The clamp keeps a long run of digits from overflowing: v is at most 1000000 before the
        // next step, so the product stays near ten million. A clamped value matches no accepted
        // code.
        v = std::min<long>(v * 10 + (s[i] - '0'), 1000000);
        ++i;
    }
    code = static_cast<int>(negative ? -v : v);
    return true;
}

// Only the line is folded to lower case, so name must already be lower case. The size test comes
// first to keep the colon lookup in range, and the colon must follow the name directly.
bool NameIs(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':') return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
    return true;
}

// Call it only after NameIs has matched with the same name length: it relies on the colon standing
// at nameLength. Lines are split at '\n' alone, so a trailing '\r' is removed here.
std::string ValueOf(std::string_view line, size_t nameLength) {
    std::string_view v = line.substr(nameLength + 1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
    return std::string(v.substr(0, kMaxStationText));
}

// The end of the head: the first blank line, with or without carriage returns.
size_t HeadEnd(std::string_view s) {
    const size_t crlf = s.find("\r\n\r\n");
    const size_t lf = s.find("\n\n");
    if (crlf == std::string_view::npos && lf == std::string_view::npos) return std::string_view::npos;
    // The earlier terminator wins, because a later match may lie in the body that follows the
    // head. The result counts the terminator itself, 4 or 2 bytes.
    if (lf == std::string_view::npos || (crlf != std::string_view::npos && crlf < lf)) return crlf + 4;
    return lf + 2;
}

}  // namespace

ResponseHead ParseResponseHead(std::string_view received) {
    ResponseHead h;
    const size_t firstLine = received.find('\n');
    if (firstLine == std::string_view::npos) {
        // Not even a status line yet; a head that cannot end in time is bad at once.
        h.status = received.size() >= kMaxResponseHead ? ResponseHead::kBad : ResponseHead::kIncomplete;
        return h;
    }
    if (!ScanStatusCode(received.substr(0, firstLine), h.code)) {
        h.status = ResponseHead::kBad;
        return h;
    }
    const bool redirect = h.code == 301 || h.code == 302 || h.code == 303 || h.code == 307 || h.code == 308;
    if (h.code != 200 && !redirect) {
        h.status = ResponseHead::kBad;
        return h;
    }
    const size_t end = HeadEnd(received);
    // A blank line found beyond the limit means that more than kMaxResponseHead bytes are already
    // here, so that case ends as kBad, not as kIncomplete.
    if (end == std::string_view::npos || end > kMaxResponseHead) {
        h.status = received.size() >= kMaxResponseHead ? ResponseHead::kBad : ResponseHead::kIncomplete;
        return h;
    }
    h.headBytes = end;

    // The two families are collected apart so that the order in which the headers arrive does not
    // decide which one wins.
    std::string icyName, iceName, icyGenre, iceGenre, icyUrl, iceUrl;
    std::string_view rest = received.substr(firstLine + 1, end - firstLine - 1);
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        struct Field {
            std::string_view name;
            std::string* into;
            bool station;
        };
        const Field fields[] = {
            {"location", &h.location, false}, {"content-type", &h.contentType, false},
            {"icy-name", &icyName, true},     {"ice-name", &iceName, true},
            {"icy-genre", &icyGenre, true},   {"ice-genre", &iceGenre, true},
            {"icy-url", &icyUrl, true},       {"ice-url", &iceUrl, true},
        };
        // A repeated header keeps its last value, and a station header with an empty value still
        // sets stationHeaders.
        for (const Field& f : fields) {
            if (!NameIs(line, f.name)) continue;
            *f.into = ValueOf(line, f.name.size());
            if (f.station) h.stationHeaders = true;
        }
        if (NameIs(line, "icy-metaint")) {
            const std::string v = ValueOf(line, 11);
            uint64_t m = 0;
            size_t i = 0;
            // Stopping once m passes UINT32_MAX keeps the 64-bit sum from wrapping. "16000" gives
            // 16000, "99999999999" stops after ten digits and gives 0, and a value that starts
            // with no digit gives 0 as well.
            while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])) && m <= UINT32_MAX)
                m = m * 10 + static_cast<uint64_t>(v[i++] - '0');
            // A value no 32-bit count holds is no interval we could keep: no stripping then.
            h.metaInterval = m <= UINT32_MAX ? static_cast<uint32_t>(m) : 0;
        }
    }
    // An "ice-" header that came with an empty value falls back to its "icy-" twin.
    h.name = iceName.empty() ? icyName : iceName;
    h.genre = iceGenre.empty() ? icyGenre : iceGenre;
    h.url = iceUrl.empty() ? icyUrl : iceUrl;
    std::string& ct = h.contentType;
    // "Audio/MPEG ; x=1" ends up as "audio/mpeg"; without a semicolon find returns npos and the
    // whole value stays.
    ct = ct.substr(0, ct.find(';'));
    while (!ct.empty() && ct.back() == ' ') ct.pop_back();
    for (char& c : ct) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    h.status = redirect ? ResponseHead::kRedirect : ResponseHead::kAudio;
    return h;
}

}  // namespace tl
