// The effect operations of the control surface. Each effect guards itself (the surround needs no
// guard); the engine lock only keeps these calls in line with the other control operations.
#include "engine/PlayerEngine.h"

namespace tl {

void PlayerEngine::SetEffect(int kind, const EffectParams& p) {
    LockGuard g(engineLock_);
    switch (kind) {
        case 0: core_.reverb.Set(p); break;
        case 1: core_.echo.Set(p); break;
        case 2: core_.surround.Set(p); break;
        case 3: core_.chorus.Set(p); break;
        default: break;
    }
}

void PlayerEngine::GetEffect(int kind, EffectParams& out) {
    LockGuard g(engineLock_);
    switch (kind) {
        case 0: core_.reverb.Get(out); break;
        case 1: core_.echo.Get(out); break;
        case 2: core_.surround.Get(out); break;
        case 3: core_.chorus.Get(out); break;
        default: break;
    }
}

void PlayerEngine::SetBassBoost(int level) {
    LockGuard g(engineLock_);
    core_.bass.SetLevel(level);
}

int PlayerEngine::GetBassBoost() {
    LockGuard g(engineLock_);
    return core_.bass.GetLevel();
}

}  // namespace tl
