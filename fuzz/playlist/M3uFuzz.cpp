// The M3U reader over arbitrary bytes, and the writer's output read back: what was read must
// survive a save and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "playlist/M3u.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<tl::PlaylistItem> items = tl::ParseM3u(bytes);
    std::vector<tl::M3uEntry> rows;
    for (const auto& item : items) {
        if (item.path.empty() || item.path.front() == u'#') __builtin_trap();
        if (item.title.size() > tl::kMaxTitleChars) __builtin_trap();
        rows.push_back({item.path, item.title, 0});
    }
    std::vector<tl::PlaylistItem> again = tl::ParseM3u(tl::FormatM3u(rows, u""));
    if (again.size() != items.size()) __builtin_trap();
    for (size_t i = 0; i < items.size(); ++i) {
        if (again[i].path != items[i].path) __builtin_trap();
        if (items[i].title.find(u'\r') == std::u16string::npos && again[i].title != items[i].title) __builtin_trap();
    }
    // The same paths inside a folder, written relative to it where that reads back the same: joined
    // to the folder again, each must be the path that was written.
    const std::u16string base = u"/base/";
    for (auto& row : rows) row.path = base + row.path;
    std::vector<std::u16string> leftOut;
    std::vector<tl::PlaylistItem> inFolder = tl::ParseM3u(tl::FormatM3u(rows, base, &leftOut));
    if (!leftOut.empty() || inFolder.size() != rows.size()) __builtin_trap();
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::u16string& p = inFolder[i].path;
        if ((p.front() == u'/' ? p : base + p) != rows[i].path) __builtin_trap();
    }
    return 0;
}
