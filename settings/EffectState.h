#pragma once
// The engine's sound-effect state as one value: what presets store and what the settings push into
// the engine and read back. Numbers are the engine's own (the registry's) values.
#include <cstdint>

#include "engine/Types.h"

namespace tl {

struct EffectState {
    EqualizerSettings equalizer;
    EffectParams surround;   // enabled, rate
    EffectParams chorus3d;   // enabled, rate
    EffectParams reverb;     // enabled, delay, rate
    EffectParams echo;       // enabled, delay, rate
    int32_t bassBoost = 0;
};

// Effect kinds of the engine's SetEffect / GetEffect.
constexpr int kEffectReverb = 0;
constexpr int kEffectEcho = 1;
constexpr int kEffectSurround = 2;
constexpr int kEffect3DChorus = 3;

}  // namespace tl
