// Presets against the engine: its present effect state to a file, a file into the engine.
#include "engine/PlayerEngine.h"
#include "settings/EngineEffectState.h"
#include "settings/Presets.h"

namespace tl {

bool WritePreset(const std::u16string& path, const PresetGroups& groups, PlayerEngine& engine) {
    return WritePresetFile(path, ReadEngineEffects(engine), groups);
}

bool ReadPreset(const std::u16string& path, PlayerEngine& engine) {
    EffectState s = ReadEngineEffects(engine);
    if (!ReadPresetFile(path, s)) return false;
    // In the order of the file's sections.
    engine.SetEqualizer(s.equalizer);
    engine.SetEffect(kEffectSurround, s.surround);
    engine.SetEffect(kEffect3DChorus, s.chorus3d);
    engine.SetEffect(kEffectReverb, s.reverb);
    engine.SetEffect(kEffectEcho, s.echo);
    engine.SetBassBoost(s.bassBoost);
    return true;
}

}  // namespace tl
