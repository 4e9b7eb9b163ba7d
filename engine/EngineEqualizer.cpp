// The equaliser's place in the engine: the record goes to every source whose format runs the
// bands itself (the MPEG decoders take it, and a live one recomputes its gains at once) and the
// PCM sources use the enabled flag and the preamp gain kept in the playback core.
// User-interface thread, engine lock.
#include "effects/Equalizer.h"
#include "engine/PlayerEngine.h"

namespace tl {

void PlayerEngine::SetEqualizer(const EqualizerSettings& s) {
    LockGuard g(engineLock_);
    equalizer_ = s;
    for (auto& b : builtins_)
        if (b.format->setEqualizer) b.format->setEqualizer(*b.source, s);
    core_.preampGain256.store(PreampGain256(s.preamp), std::memory_order_relaxed);
    core_.eqEnabled.store(s.enabled != 0, std::memory_order_relaxed);
    // Then every decoder plug-in that runs its own equaliser, in load order.
    if (plugins_) plugins_->SetEqualizer(s);
}

void PlayerEngine::GetEqualizer(EqualizerSettings& out) {
    LockGuard g(engineLock_);
    out = equalizer_;
}

}  // namespace tl
