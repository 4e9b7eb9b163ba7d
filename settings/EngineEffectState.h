#pragma once
// The engine's effect state read and set as one value (settings engine library). Set hands the
// groups over in this order: surround, 3D chorus, reverb, echo, equaliser, bass boost.
#include "settings/EffectState.h"

namespace tl {

class PlayerEngine;

EffectState ReadEngineEffects(PlayerEngine& engine);
void PushEngineEffects(PlayerEngine& engine, const EffectState& state);

}  // namespace tl
