/*
 * Widens stereo PCM in place: each channel gets a share of its difference from the other, then a
 * gain that falls as the share grows. Set limits the rate and derives the gain from it, and
 * Process reads both once per buffer.
 */
#include "effects/Surround.h"

#include "effects/SampleMath.h"

namespace tl {

void Surround::Set(const EffectParams& p) {
    int rate = p.rate;
    // The rate ends up within 0 to 100, and Get returns this limited value, not the one passed in.
    if (rate > 99) rate = 100;
    if (rate < 1) rate = 0;
    enabled_.store(p.enabled, std::memory_order_relaxed);
    rate_.store(rate, std::memory_order_relaxed);
    // Rate 20 gives 92 percent, rate 100 gives 66.
    gain_.store(EffectGainPercent(rate), std::memory_order_relaxed);
}

void Surround::Get(EffectParams& p) const {
    p.enabled = enabled_.load(std::memory_order_relaxed);
    p.delay = 0;
    p.rate = rate_.load(std::memory_order_relaxed);
}

void Surround::Process(int bits, uint8_t* data, uint32_t bytes) {
    if (!enabled_.load(std::memory_order_relaxed)) return;
    // One snapshot per buffer; a Set racing with us mixes old and new values at worst.
    const int32_t rate = rate_.load(std::memory_order_relaxed);
    const int32_t gain = gain_.load(std::memory_order_relaxed);
    if (rate == 0 || data == nullptr) return;

    if (bits == 16) {
        const uint32_t frames = bytes / 4;
        for (uint32_t i = 0; i < frames; ++i) {
            uint8_t* f = data + i * 4;
            const int32_t l = fx::Load16(f);
            const int32_t r = fx::Load16(f + 2);
            // With rate 50 and gain 81, left 1000 and right 600 become 1200 and 400, then 972 and
            // 324. Both inputs were read beforehand, so storing the left does not disturb the
            // right.
            fx::Store16(f, fx::Clamp16(gain * (l + rate * (l - r) / 100) / 100));
            fx::Store16(f + 2, fx::Clamp16(gain * (r + rate * (r - l) / 100) / 100));
        }
    } else if (bits == 8) {
        const uint32_t frames = bytes / 2;
        for (uint32_t i = 0; i < frames; ++i) {
            uint8_t* f = data + i * 2;
            const int32_t l = (int32_t(f[0]) - 128) * 256;
            const int32_t r = (int32_t(f[1]) - 128) * 256;
            f[0] = static_cast<uint8_t>(fx::Clamp8(gain * (((l + (l - r) * rate / 100) >> 8) + 128) / 100));
            f[1] = static_cast<uint8_t>(fx::Clamp8(gain * (((r + (r - l) * rate / 100) >> 8) + 128) / 100));
        }
    }
}

}  // namespace tl
