/*
 * Decides whether an answer is an M3U or PLS station list, and pulls the stream URLs out of the
 * body of one. The content type is consulted first and the URL's extension only when that settles
 * nothing. Candidates from both formats pass through AddUrl, which trims, filters and drops
 * repeats, so the result keeps the order of first appearance and is empty when no line qualifies.
 */
#include "stream/StationPlaylist.h"

#include <algorithm>
#include <cctype>

#include "stream/StreamUrl.h"

namespace tl {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Repeats are found by exact comparison after trimming, so URLs that differ only in case are both
// kept.
void AddUrl(std::vector<std::string>& out, std::string_view line) {
    line = Trim(line);
    if (!IsStreamUrl(line)) return;
    if (std::find(out.begin(), out.end(), line) == out.end()) out.emplace_back(line);
}

}  // namespace

// contentType must be lower case and without parameters, the form ParseResponseHead produces. The
// list types have to be tested before the "audio/" prefix below, which would otherwise claim most
// of them as plain audio.
StationPlaylistKind StationPlaylistKindOf(std::string_view contentType, std::string_view url) {
    if (contentType == "audio/x-mpegurl" || contentType == "audio/mpegurl" ||
        contentType == "application/x-mpegurl")
        return StationPlaylistKind::kM3u;
    if (contentType == "audio/x-scpls" || contentType == "application/pls+xml" || contentType == "audio/scpls")
        return StationPlaylistKind::kPls;
    // A server that says it sends audio is believed; otherwise the path's extension decides.
    if (contentType.substr(0, 6) == "audio/" || contentType == "application/ogg") return StationPlaylistKind::kNone;
    // The query is cut off first, so "/live.m3u?id=a.pls" counts as m3u.
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a host or directory name, as in "a.b/live", and is no
    // extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return StationPlaylistKind::kNone;
    const std::string ext = Lower(path.substr(dot + 1));
    if (ext == "m3u") return StationPlaylistKind::kM3u;
    if (ext == "pls") return StationPlaylistKind::kPls;
    return StationPlaylistKind::kNone;
}

std::vector<std::string> StationPlaylistUrls(StationPlaylistKind kind, std::string_view body) {
    std::vector<std::string> out;
    body = body.substr(0, kMaxStationPlaylistBytes);
    // Left in place, a byte order mark would stick to the first line and hide its '#' or URL.
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    while (!body.empty()) {
        const size_t nl = body.find('\n');
        std::string_view line = body.substr(0, nl);
        body = nl == std::string_view::npos ? std::string_view() : body.substr(nl + 1);
        line = line.substr(0, line.find('\0'));
        if (kind == StationPlaylistKind::kM3u) {
            if (!line.empty() && line.front() != '#') AddUrl(out, line);
        } else if (kind == StationPlaylistKind::kPls) {
            // "FileN=URL" in any case.
            const size_t eq = line.find('=');
            // Splitting at the first '=' leaves any further ones inside the URL.
            if (eq == std::string_view::npos) continue;
            // The number only has to be present: "File2" listed before "File1" comes out first,
            // while "File=" and "Title1=" are skipped.
            const std::string key = Lower(Trim(line.substr(0, eq)));
            if (key.size() > 4 && key.compare(0, 4, "file") == 0 &&
                std::all_of(key.begin() + 4, key.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                AddUrl(out, line.substr(eq + 1));
        }
    }
    return out;
}

}  // namespace tl
