// The sound effects as the window's effect pages and presets reach them.
#include "settings/EngineEffectState.h"
#include "settings/Presets.h"
#include "shell/PlayerCore.h"

namespace tl {

EffectState PlayerCore::Effects() { return ReadEngineEffects(*engine_); }

// Leaves settings_ alone: the engine holds the current value, which is why SaveSettingsNow passes
// the engine to Save.
void PlayerCore::SetEqualizer(const EqualizerSettings& eq) { engine_->SetEqualizer(eq); }

void PlayerCore::SetEffect(int kind, const EffectParams& params) { engine_->SetEffect(kind, params); }

void PlayerCore::SetBassBoost(int level) { engine_->SetBassBoost(level); }

// The tl:: is needed: inside the class the plain name finds this member, not the free function.
bool PlayerCore::ReadPreset(const std::u16string& path) { return tl::ReadPreset(path, *engine_); }

bool PlayerCore::WritePreset(const std::u16string& path, const PresetGroups& groups) {
    return tl::WritePreset(path, groups, *engine_);
}

}  // namespace tl
