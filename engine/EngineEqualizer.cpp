// The equaliser's place in the engine: the record is kept by the MPEG decoder holder (every new
// MPEG decoder takes it, and a live one recomputes its gains at once) and the PCM sources use the
// enabled flag and the preamp gain kept in the playback core. User-interface thread, engine lock.
#include "effects/Equalizer.h"
#include "engine/PlayerEngine.h"
#include "sources/mpeg/MpegDecoderHolder.h"

namespace tl {

void PlayerEngine::SetEqualizer(const EqualizerSettings& s) {
    LockGuard g(engineLock_);
    mpegHolder_->SetEqualizer(s);
    core_.preampGain256.store(PreampGain256(s.preamp), std::memory_order_relaxed);
    core_.eqEnabled.store(s.enabled != 0, std::memory_order_relaxed);
    // Decoder plug-ins that take the equaliser get the record here once the plug-in host exists.
}

void PlayerEngine::GetEqualizer(EqualizerSettings& out) {
    LockGuard g(engineLock_);
    out = mpegHolder_->GetEqualizer();
}

}  // namespace tl
