// The settings' side of the engine: what Load pushes into the engine and Save reads back.
#include "engine/PlayerEngine.h"
#include "settings/EngineEffectState.h"
#include "settings/RegistryFile.h"
#include "settings/SettingsStore.h"

namespace tl {

EffectState ReadEngineEffects(PlayerEngine& engine) {
    EffectState s;
    engine.GetEffect(kEffectSurround, s.surround);
    engine.GetEffect(kEffect3DChorus, s.chorus3d);
    engine.GetEffect(kEffectReverb, s.reverb);
    engine.GetEffect(kEffectEcho, s.echo);
    engine.GetEqualizer(s.equalizer);
    s.bassBoost = engine.GetBassBoost();
    return s;
}

void PushEngineEffects(PlayerEngine& engine, const EffectState& s) {
    engine.SetEffect(kEffectSurround, s.surround);
    engine.SetEffect(kEffect3DChorus, s.chorus3d);
    engine.SetEffect(kEffectReverb, s.reverb);
    engine.SetEffect(kEffectEcho, s.echo);
    engine.SetEqualizer(s.equalizer);
    engine.SetBassBoost(s.bassBoost);
}

bool SettingsStore::Load(const Registry& registry, PlayerEngine& engine) {
    ResetToDefaults();
    // The engine's own output options are the defaults of the values that are missing.
    engine.GetOutputOptions(output);
    StreamingOptions streaming;
    engine.GetStreamingOptions(streaming);
    streamingBuffer = streaming.blockCount;
    streamingPreBuffer = streaming.prebufferCount;
    streamingUseProxy = streaming.useProxy;
    streamingProxy = streaming.proxy;
    const bool keyOpen = ReadFrom(registry);
    // Also on a first run: otherwise the engine kept effect values of its own that the first save
    // would write in place of the store's defaults, and the peak meter stayed dark while
    // "DrawPeek" says 1.
    PushEngineEffects(engine, EffectState{equalizer, surround, chorus3d, reverb, echo, bassBoost});
    engine.SetLevelMetering(drawPeek != 0);
    // Refused while playing; the playlist hands them over again before every Play.
    engine.SetOutputOptions(output);
    // A block count the stream client refuses (below 2, above 512) leaves its own in place.
    engine.SetStreamingOptions(StreamingOptionsForEngine());
    engine.SetVolume(volume);
    return keyOpen;
}

bool SettingsStore::Save(RegistryFile& file, PlayerEngine& engine) {
    const EffectState s = ReadEngineEffects(engine);
    surround = s.surround;
    chorus3d = s.chorus3d;
    reverb = s.reverb;
    echo = s.echo;
    equalizer = s.equalizer;
    bassBoost = s.bassBoost;
    volume = engine.GetVolume();
    WriteTo(file.Data());
    return file.Save();
}

}  // namespace tl
