#include "playlist/M3u.h"

#include "platform/Text.h"

namespace tl {

std::u16string CutText(std::u16string_view text, size_t max) {
    if (text.size() <= max) return std::u16string(text);
    size_t n = max;
    if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return std::u16string(text.substr(0, n));
}

std::vector<PlaylistItem> ParseM3u(std::string_view bytes) {
    std::vector<PlaylistItem> out;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::u16string pending;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        std::string_view line = bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? bytes.size() : end + 1;
        // A NUL ends the line as it would for the C library's line reader.
        if (size_t nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
        // Trailing spaces go, and so does the carriage return of a CR LF line end.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
        if (line.empty()) continue;
        if (line.rfind("#EXTINF", 0) == 0) {
            size_t comma = line.find(',');
            if (comma == std::string_view::npos) continue;
            std::string_view title = line.substr(comma + 1);
            while (!title.empty() && title.front() == ' ') title.remove_prefix(1);
            if (!title.empty()) {
                pending = CutText(SystemToUtf16(title), kMaxTitleChars);
                // The cut may end on spaces that a saved line would lose: they go now, so the
                // title reads back the same after a save.
                while (!pending.empty() && pending.back() == u' ') pending.pop_back();
            }
            continue;
        }
        if (line.front() == '#') continue;
        out.push_back({PathFromNative(line), pending});
        pending.clear();
    }
    return out;
}

namespace {

// A path line is read back with its trailing spaces and carriage return cut off, and ends at a
// line feed or NUL: such a path cannot be written at all.
bool WritablePath(std::u16string_view path) {
    if (path.empty()) return false;
    if (path.back() == u' ' || path.back() == u'\r') return false;
    return path.find_first_of(std::u16string_view(u"\n\0", 2)) == std::u16string_view::npos;
}

// The relative form reads back the same only when it cannot be taken for a comment, a URL or an
// absolute path.
bool RelativeReadsBack(std::u16string_view rest) {
    return !rest.empty() && rest.front() != u'#' && rest.front() != u' ' && rest.front() != u'/' &&
           rest.substr(0, 7) != u"http://" && rest.substr(0, 8) != u"https://";
}

}  // namespace

std::string FormatM3u(const std::vector<M3uEntry>& entries, std::u16string_view baseFolder,
                      std::vector<std::u16string>* leftOut) {
    std::string out = "#EXTM3U\n";
    for (const auto& e : entries) {
        if (!WritablePath(e.path)) {
            if (leftOut) leftOut->push_back(e.path);
            continue;
        }
        int32_t seconds = e.durationMs == 0 ? -1 : e.durationMs / 1000;
        out += "#EXTINF:" + std::to_string(seconds) + ",";
        // A line break inside a title would turn its tail into a path line when read back.
        std::u16string text = DisplayText(e.text);
        for (auto& c : text)
            if (c == u'\n' || c == u'\r' || c == u'\0') c = u' ';
        out += Utf16ToSystem(text);
        out += "\n";
        std::u16string_view path = e.path;
        if (!baseFolder.empty() && path.size() > baseFolder.size() && path.substr(0, baseFolder.size()) == baseFolder &&
            RelativeReadsBack(path.substr(baseFolder.size())))
            path.remove_prefix(baseFolder.size());
        out += PathToNative(path);
        out += "\n";
    }
    return out;
}

}  // namespace tl
