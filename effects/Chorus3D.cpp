#include "effects/Chorus3D.h"

#include <algorithm>

#include "effects/SampleMath.h"
#include "effects/Surround.h"

namespace tl {

namespace {
// Beyond this the lines would take unreasonable memory; such a track simply plays without chorus.
constexpr int kMaxLineRate = 768000;
}

void Chorus3D::Set(const EffectParams& p) {
    LockGuard g(lock_);
    enabled_ = p.enabled;
    rate_ = p.rate;
    Reset();
}

void Chorus3D::Get(EffectParams& p) const {
    LockGuard g(lock_);
    p.enabled = enabled_;
    p.rate = rate_;
}

void Chorus3D::Prepare(int sampleRate) {
    LockGuard g(lock_);
    if (sampleRate < 2 || sampleRate > kMaxLineRate) {
        Release();
        return;
    }
    length_ = sampleRate;
    for (auto& line : line_) line.assign(static_cast<size_t>(length_), 0);
    baseDelay_ = sampleRate * 6 / 1000;
    Reset();
}

void Chorus3D::Reset() {
    LockGuard g(lock_);
    write_[0] = write_[1] = 0;
    sweep_[0] = 0;
    sweep_[1] = length_ / 2;
    for (auto& line : line_) std::fill(line.begin(), line.end(), 0);
    gain_ = EffectGainPercent(std::max(rate_, 0));
}

void Chorus3D::Release() {
    LockGuard g(lock_);
    for (auto& line : line_) {
        line.clear();
        line.shrink_to_fit();
    }
    length_ = 0;
    write_[0] = write_[1] = 0;
    sweep_[0] = sweep_[1] = 0;
}

bool Chorus3D::HasLines() const {
    LockGuard g(lock_);
    return length_ > 0 && !line_[0].empty();
}

void Chorus3D::Process(int bits, uint8_t* data, uint32_t bytes) {
    LockGuard g(lock_);
    // A negative rate (only a hostile setting gives one) would turn the subtraction into
    // unbounded gain; treat it as off.
    if (!enabled_ || rate_ <= 0 || length_ < 2 || line_[0].empty() || data == nullptr) return;
    if (bits != 16 && bits != 8) return;

    const int64_t L = length_;
    const int64_t half = L / 2;
    const int64_t rate = rate_;
    const int64_t gain = gain_;
    const int64_t D = baseDelay_;

    auto step = [&](int c, int32_t x) -> int32_t {
        int32_t* line = line_[c].data();
        const int64_t w = write_[c];
        const int64_t m = sweep_[c];
        // The sweep adds up to half a line of 1/256 samples: 0-2 ms on top of the base delay.
        const int64_t t = m < half ? m : L - m;
        int64_t pos = (w - D) * 256 - t;
        if (pos < 0) pos += L * 256 - 256;
        const int64_t i = pos >> 8;
        const int64_t j = (i + 1 == L - 1) ? 0 : i + 1;
        const int64_t f = pos - i * 256;
        const int64_t delayed = int64_t(line[i]) * (256 - f) + int64_t(line[j]) * f;
        line[w] = x;
        const int64_t y = int64_t(x) * 256 - delayed * rate / 100;
        // ">= L - 1" rather than "== L - 1" so a counter can never run past the line.
        write_[c] = (w + 1 >= L - 1) ? 0 : static_cast<int32_t>(w + 1);
        sweep_[c] = (m + 1 >= L - 1) ? 0 : static_cast<int32_t>(m + 1);
        return static_cast<int32_t>(fx::Clamp16((y * gain / 100) >> 8));
    };

    if (bits == 16) {
        const uint32_t frames = bytes / 4;
        for (uint32_t k = 0; k < frames; ++k) {
            uint8_t* fr = data + k * 4;
            fx::Store16(fr, step(0, fx::Load16(fr)));
            fx::Store16(fr + 2, step(1, fx::Load16(fr + 2)));
        }
    } else {
        const uint32_t frames = bytes / 2;
        for (uint32_t k = 0; k < frames; ++k) {
            uint8_t* fr = data + k * 2;
            for (int c = 0; c < 2; ++c) {
                const int32_t y = step(c, (int32_t(fr[c]) - 128) * 256);
                fr[c] = static_cast<uint8_t>((y >> 8) + 128);
            }
        }
    }
}

}  // namespace tl
