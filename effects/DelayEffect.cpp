#include "effects/DelayEffect.h"

#include <algorithm>

#include "effects/SampleMath.h"

namespace tl {

namespace {
// A registry value can hold any delay; past this a line is not worth the memory (the dialog never
// goes beyond 200 ms), so the effect stays silent instead.
constexpr int64_t kMaxDelayMs = 10000;
constexpr int64_t kMaxChannels = 8;
}

DelayEffect::DelayEffect(Kind kind) : kind_(kind) {}

void DelayEffect::Set(const EffectParams& p) {
    LockGuard g(lock_);
    Release();
    enabled_ = p.enabled;
    delay_ = p.delay;
    rate_ = p.rate;
    Prepare(channels_, sampleRate_);
}

void DelayEffect::Get(EffectParams& p) const {
    LockGuard g(lock_);
    p.enabled = enabled_;
    p.delay = delay_;
    p.rate = rate_;
}

void DelayEffect::Prepare(int channels, int sampleRate) {
    LockGuard g(lock_);
    channels_ = channels;
    sampleRate_ = sampleRate;
    if (channels == 0 || sampleRate == 0 || enabled_ == 0 || rate_ == 0 || delay_ == 0) return;
    // Zero-or-negative or absurd formats and delays get no line (Process then passes data through).
    if (channels < 0 || channels > kMaxChannels || sampleRate < 0 || sampleRate > 1000000 ||
        delay_ < 0 || delay_ > kMaxDelayMs) {
        Release();
        return;
    }
    int64_t n = (int64_t(delay_) * sampleRate / 1000) * channels;
    if (n & 1) n = (n & ~int64_t(15)) + 1;
    if (n < 1) {
        Release();
        return;
    }
    line_.assign(static_cast<size_t>(n + 1), 0);
    length_ = static_cast<int32_t>(n + 1);
    read_ = 1;
    write_ = 0;
}

void DelayEffect::Clear() {
    LockGuard g(lock_);
    std::fill(line_.begin(), line_.end(), 0);
}

void DelayEffect::Release() {
    LockGuard g(lock_);
    line_.clear();
    line_.shrink_to_fit();
    length_ = 0;
    read_ = 1;
    write_ = 0;
}

int32_t DelayEffect::LineLength() const {
    LockGuard g(lock_);
    return length_;
}

void DelayEffect::Process(int bits, uint8_t* data, uint32_t bytes) {
    LockGuard g(lock_);
    if (!enabled_ || !channels_ || !sampleRate_ || !delay_ || !rate_ || line_.empty() || length_ < 2 ||
        data == nullptr)
        return;

    int32_t* line = line_.data();
    const int32_t len = length_;
    const int64_t rate = rate_;
    int32_t rd = read_;
    int32_t wr = write_;
    const bool echo = kind_ == kEcho;

    // 64-bit product: the rate is not limited, and a large one must clip rather than wrap.
    auto step = [&](int32_t x) -> int32_t {
        if (echo) line[wr++] = x;
        const int32_t y = static_cast<int32_t>(fx::Clamp16(int64_t(x) + rate * line[rd] / 100));
        ++rd;
        if (!echo) line[wr++] = y;
        if (rd >= len) rd = 0;
        if (wr >= len) wr = 0;
        return y;
    };

    if (bits == 16) {
        const uint32_t samples = bytes / 2;
        for (uint32_t k = 0; k < samples; ++k) {
            uint8_t* p = data + k * 2;
            fx::Store16(p, step(fx::Load16(p)));
        }
    } else if (bits == 8) {
        for (uint32_t k = 0; k < bytes; ++k) {
            const int32_t y = step((int32_t(data[k]) - 128) * 256);
            data[k] = static_cast<uint8_t>((y >> 8) + 128);
        }
    }
    read_ = rd;
    write_ = wr;
}

}  // namespace tl
