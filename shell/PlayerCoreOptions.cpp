// The options sheet's side of the core: taking what the sheet changed, handing the engine its
// part, and the decoder plug-ins' names and settings dialogs for the "Plug-ins" page.
#include <array>

#include "settings/SettingsEdits.h"
#include "shell/PlayerCore.h"
#include "sources/other/DecoderPlugin.h"

namespace tl {

bool PlayerCore::ApplyOptions(const MainSettings& opened, const MainSettings& edited) {
    TakeEdits(opened, edited, settings_);
    // Refused while a track plays; the playlist hands them over again before every Play.
    engine_->SetOutputOptions(settings_.output);
    // A block count the stream client refuses leaves its own in place.
    engine_->SetStreamingOptions(settings_.StreamingOptionsForEngine());
    engine_->SetLevelMetering(settings_.drawPeek != 0);
    return SaveSettingsNow();
}

OutputOptions PlayerCore::EngineOutputOptions() {
    OutputOptions o;
    engine_->GetOutputOptions(o);
    return o;
}

StreamingOptions PlayerCore::EngineStreamingOptions() {
    StreamingOptions o;
    engine_->GetStreamingOptions(o);
    return o;
}

std::vector<std::u16string> PlayerCore::PluginNames() const {
    std::vector<std::u16string> out;
    for (int i = 0; i < engine_->GetPluginCount(); ++i) {
        const DecoderPlugin* p = engine_->GetPlugin(i);
        std::array<char16_t, 260> name{};
        if (p && p->getName) p->getName(name.data());
        // A plug-in that fills the whole buffer still ends at its last character.
        name.back() = 0;
        out.emplace_back(name.data());
    }
    return out;
}

bool PlayerCore::ConfigurePlugin(int index, void* parentWindow) {
    const DecoderPlugin* p = engine_->GetPlugin(index);
    if (!p || !p->configure) return false;
    p->configure(parentWindow);
    return true;
}

}  // namespace tl
