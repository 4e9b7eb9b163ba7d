#include "playlist/Pls.h"

#include <string>
#include <unordered_map>

#include "platform/Text.h"

namespace tl {

namespace {

// The keys of the first "[playlist]" section with their raw values, the first line of a key
// winning, by the same line rules as ReadIniBytes. One pass, so a large file costs linear time
// instead of one walk of the file per entry.
std::unordered_map<std::string_view, std::string_view> PlaylistSection(std::string_view text) {
    std::unordered_map<std::string_view, std::string_view> keys;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    bool inSection = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!inSection) {
            if (line.empty() || line[0] != '[') continue;
            size_t close = line.find(']');
            if (close == std::string_view::npos) continue;
            inSection = line.substr(1, close - 1) == "playlist";
            continue;
        }
        if (!line.empty() && line[0] == '[') break;
        if (!line.empty() && line[0] == ';') continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view value = line.substr(eq + 1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.remove_suffix(1);
        keys.emplace(line.substr(0, eq), value);
    }
    return keys;
}

}  // namespace

std::vector<PlaylistItem> ParsePls(std::string_view bytes) {
    std::vector<PlaylistItem> out;
    const auto keys = PlaylistSection(bytes);
    for (size_t n = 1;; ++n) {
        const std::string number = std::to_string(n);
        auto file = keys.find("File" + number);
        if (file == keys.end()) break;
        auto title = keys.find("Title" + number);
        out.push_back({PathFromNative(file->second),
                       title != keys.end() ? CutText(SystemToUtf16(title->second), kMaxTitleChars) : std::u16string()});
    }
    return out;
}

}  // namespace tl
