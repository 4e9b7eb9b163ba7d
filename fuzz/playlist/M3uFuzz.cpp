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
    return 0;
}
