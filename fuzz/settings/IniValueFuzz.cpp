// The INI key lookup on any text. The first line of the input names the section and the key
// ("section\tkey"); the rest is the file. Fixed look-ups of the preset and playlist keys run too.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/Text.h"
#include "settings/IniValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t nl = input.find('\n');
    std::string_view head = input.substr(0, nl);
    std::string_view text = nl == std::string_view::npos ? std::string_view{} : input.substr(nl + 1);
    size_t tab = head.find('\t');
    std::string_view section = head.substr(0, tab);
    std::string_view key = tab == std::string_view::npos ? std::string_view{} : head.substr(tab + 1);

    if (auto bytes = tl::ReadIniBytes(text, section, key)) {
        // A value never holds a line end and never ends in a space.
        if (bytes->find('\n') != std::string::npos) std::abort();
        if (!bytes->empty() && (bytes->back() == ' ' || bytes->back() == '\r')) std::abort();
    }
    if (auto v = tl::ReadIniValue(text, u"Tunelume", u"Version")) (void)tl::ParseIniInt(*v);
    (void)tl::ReadIniValue(text, u"playlist", u"File1");
    (void)tl::ReadIniValue(text, tl::Utf8ToUtf16(section), tl::Utf8ToUtf16(key));
    return 0;
}
