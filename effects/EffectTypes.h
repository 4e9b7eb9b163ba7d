#pragma once
// Effect and equaliser settings as the engine, the settings file and the plug-in interface pass
// them, so their layout is fixed (plain 32-bit fields).
#include <cstdint>

namespace tl {

struct EqualizerSettings {
    int32_t enabled = 0;
    int32_t preamp = 31;
    int32_t bands[10] = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31};
};
static_assert(sizeof(EqualizerSettings) == 48);

struct EffectParams {
    int32_t enabled = 0;
    int32_t delay = 0;   // ms; echo and reverb only
    int32_t rate = 0;    // percent
};

}  // namespace tl
