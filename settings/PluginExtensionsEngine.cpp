#include "settings/PluginExtensionsEngine.h"

#include <algorithm>

#include "engine/PlayerEngine.h"

namespace tl {

namespace {
// A plug-in claiming more entries than any real one has is not asked past this.
constexpr int32_t kMostEntries = 256;
}  // namespace

std::vector<std::u16string> DeclaredPluginExtensions(const PlayerEngine& engine) {
    std::vector<std::u16string> out;
    for (int i = 0; i < engine.GetPluginCount(); ++i) {
        const DecoderPlugin* p = engine.GetPlugin(i);
        if (!p) continue;
        const int32_t count = std::min(p->getExtensionCount(), kMostEntries);
        for (int32_t k = 0; k < count; ++k) {
            char16_t ext[DECODER_PLUGIN_TEXT_CHARS] = {};
            char16_t description[DECODER_PLUGIN_TEXT_CHARS] = {};
            if (!p->getExtension(k, ext, description)) continue;
            ext[DECODER_PLUGIN_TEXT_CHARS - 1] = 0;   // never read past the buffer
            if (ext[0] == 0) continue;
            out.emplace_back(ext);
        }
    }
    return out;
}

}  // namespace tl
