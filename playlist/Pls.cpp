#include "playlist/Pls.h"

#include "platform/Text.h"
#include "settings/IniValue.h"

namespace tl {

std::vector<PlaylistItem> ParsePls(std::string_view bytes) {
    std::vector<PlaylistItem> out;
    for (int n = 1;; ++n) {
        std::u16string number = AsciiToUtf16(std::to_string(n));
        std::optional<std::u16string> file = ReadIniValue(bytes, u"playlist", u"File" + number);
        if (!file) break;
        std::optional<std::u16string> title = ReadIniValue(bytes, u"playlist", u"Title" + number);
        out.push_back({*file, title ? CutText(*title, kMaxTitleChars) : std::u16string()});
    }
    return out;
}

}  // namespace tl
