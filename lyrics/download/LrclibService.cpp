/*
 * Translates between LRCLIB's web interface and the program's own types, without doing any input
 * or output. Titles and artists are escaped into request addresses, JSON answers become
 * LyricsMatch values through FromRecord, and LrclibFile turns a chosen match into the bytes of a
 * lyrics file. Blank decides what counts as lyrics both for HasLyrics and for LrclibFile, so the
 * two agree.
 */
#include "lyrics/download/LrclibService.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "platform/Text.h"

namespace tl {

namespace {

using Json = nlohmann::json;

std::string Base(std::u16string_view base) {
    // Trailing slashes go because the callers append a path that starts with one.
    std::string b = Utf16ToUtf8(base);
    while (!b.empty() && b.back() == '/') b.pop_back();
    return b;
}

std::optional<std::u16string> Text(const Json& record, const char* key) {
    const auto it = record.find(key);
    // The type check must come before get_ref, which throws on a value that is not a string; a
    // null field is thus treated like a missing one.
    if (it == record.end() || !it->is_string()) return std::nullopt;
    return Utf8ToUtf16(it->get_ref<const std::string&>());
}

LyricsMatch FromRecord(const Json& record) {
    LyricsMatch m;
    m.fromLrclib = true;
    m.singer = Text(record, "artistName").value_or(u"");
    m.song = Text(record, "trackName").value_or(u"");
    m.album = Text(record, "albumName").value_or(u"");
    // A missing or mistyped field is skipped and leaves the member at its LyricsMatch default, so
    // one bad field does not cost the whole record.
    if (const auto it = record.find("id"); it != record.end() && it->is_number_integer()) m.lrclibId = it->get<int64_t>();
    if (const auto it = record.find("duration"); it != record.end() && it->is_number()) {
        const double d = it->get<double>();
        if (std::isfinite(d) && d >= 0) m.durationSeconds = d;
    }
    if (const auto it = record.find("instrumental"); it != record.end() && it->is_boolean())
        m.instrumental = it->get<bool>();
    m.syncedLyrics = Text(record, "syncedLyrics");
    m.plainLyrics = Text(record, "plainLyrics");
    return m;
}

bool Blank(const std::optional<std::u16string>& text) {
    if (!text) return true;
    for (char16_t c : *text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
    return true;
}

// Carriage returns go: the reader keeps them in the line text.
std::string Utf16FileBytes(std::u16string_view text) {
    // The lengths here and at the final line feed are explicit because the data is binary: "\n\0"
    // holds a zero byte that would end a C string. Low byte first, "a\r\nb" becomes FF FE 61 00 0A
    // 00 62 00 0A 00.
    std::string bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2 + 2);
    for (char16_t c : text) {
        if (c == u'\r') continue;
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    if (text.empty() || text.back() != u'\n') bytes.append("\n\0", 2);
    return bytes;
}

}  // namespace

std::string QueryEscape(std::u16string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Works on UTF-8 bytes, so one character can give several escapes: "é" becomes "%C3%A9", a
    // space "%20" and "&" "%26", which keeps a title from starting a new query parameter.
    for (char ch : Utf16ToUtf8(text)) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '_' ||
            b == '.' || b == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

std::string LrclibSearchUrl(std::u16string_view base, std::u16string_view title, std::u16string_view artist) {
    std::string url = Base(base) + "/api/search?track_name=" + QueryEscape(title);
    if (!artist.empty()) url += "&artist_name=" + QueryEscape(artist);
    return url;
}

std::string LrclibGetUrl(std::u16string_view base, std::u16string_view title, std::u16string_view artist,
                         int64_t durationSeconds) {
    return Base(base) + "/api/get?track_name=" + QueryEscape(title) + "&artist_name=" + QueryEscape(artist) +
           "&duration=" + std::to_string(durationSeconds);
}

std::optional<std::vector<LyricsMatch>> ParseLrclibList(std::string_view json) {
    // No exceptions: a broken answer parses to "discarded".
    const Json doc = Json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) return std::nullopt;
    std::vector<LyricsMatch> out;
    // Keeps the order of the answer. An empty array gives an empty list, which is a valid answer
    // and not nullopt.
    for (const Json& record : doc)
        if (record.is_object()) out.push_back(FromRecord(record));
    return out;
}

std::optional<LyricsMatch> ParseLrclibRecord(std::string_view json) {
    const Json doc = Json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    return FromRecord(doc);
}

bool HasLyrics(const LyricsMatch& match) { return !Blank(match.syncedLyrics) || !Blank(match.plainLyrics); }

std::optional<LyricsFileBytes> LrclibFile(const LyricsMatch& match) {
    // Synced text that is present but blank falls through to the plain text.
    if (!Blank(match.syncedLyrics)) return LyricsFileBytes{true, Utf16FileBytes(*match.syncedLyrics)};
    if (!Blank(match.plainLyrics)) return LyricsFileBytes{false, Utf16FileBytes(*match.plainLyrics)};
    return std::nullopt;
}

}  // namespace tl
