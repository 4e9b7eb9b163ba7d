/*
 * Boosts low frequencies in place in 8-bit or 16-bit PCM of one or two channels. Design turns the
 * level and the format into fixed-point coefficients, and Process runs them over each buffer,
 * carrying the last two inputs and outputs of each channel from call to call. SetLevel, Design and
 * Clear nest, so the shared lock must let its owner take it again.
 */
#include "effects/BassBoost.h"

#include <algorithm>
#include <cmath>

#include "effects/SampleMath.h"

namespace tl {

namespace {

int64_t ToQ30(double v) {
    return static_cast<int64_t>(std::trunc(v * 1073741824.0));
}

// The history is 32-bit; a boosted full-scale input stays well inside it, but a wild coefficient
// set (absurd sample rate) must clip rather than wrap into noise.
int32_t Narrow(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void BassBoost::SetLevel(int level) {
    LockGuard g(lock_);
    level_.store(std::clamp(level, 0, 20), std::memory_order_relaxed);
    Design(channels_, sampleRate_);
}

void BassBoost::Design(int channels, int sampleRate) {
    LockGuard g(lock_);
    // Kept even when the design is skipped below, so that raising the level from 0 later finds the
    // current format.
    channels_ = channels;
    sampleRate_ = sampleRate;
    const int level = level_.load(std::memory_order_relaxed);
    // Process treats a negative rate as idle too.
    if (level == 0 || channels == 0 || sampleRate <= 0) return;

    const double w = 879.64594300514200 / sampleRate;   // 2*pi*140
    const double s = std::sin(w);
    const double c = std::cos(w);
    const double A = std::exp(level * std::log(10.0) * 0.0125);
    // The level limit of 20 keeps the root real: there A is 1.778 and the argument about 0.78, but
    // it turns negative once A passes about 2.62, from level 34 on.
    const double beta = std::sqrt((A * A + 1.0) / 3.0 - (A - 1.0) * (A - 1.0));
    const double a0 = (A + 1.0) + (A - 1.0) * c + beta * s;

    b0_ = ToQ30(A * ((A + 1.0) - (A - 1.0) * c + beta * s) / a0);
    b1_ = ToQ30(2.0 * A * ((A - 1.0) - (A + 1.0) * c) / a0);
    b2_ = ToQ30(A * ((A + 1.0) - (A - 1.0) * c - beta * s) / a0);
    a1_ = ToQ30(-2.0 * ((A - 1.0) + (A + 1.0) * c) / a0);
    a2_ = ToQ30(((A + 1.0) + (A - 1.0) * c - beta * s) / a0);

    // The history belongs to the previous coefficients, so every new design starts from silence.
    Clear();
    // Takes off 0.4 dB a level: level 10 gives 63 percent, level 20 gives 39.
    gainPercent_ = static_cast<int32_t>(std::trunc(std::pow(10.0, level * -0.02) * 100.0));
}

void BassBoost::Clear() {
    LockGuard g(lock_);
    for (int ch = 0; ch < 2; ++ch) x1_[ch] = x2_[ch] = y1_[ch] = y2_[ch] = 0;
}

void BassBoost::ForgetFormat() {
    LockGuard g(lock_);
    channels_ = 0;
    sampleRate_ = 0;
}

void BassBoost::Process(int bits, uint8_t* data, uint32_t bytes) {
    LockGuard g(lock_);
    // The history holds two channels; other layouts pass through untouched.
    if (level_.load(std::memory_order_relaxed) == 0 || sampleRate_ <= 0 || channels_ < 1 ||
        channels_ > 2 || data == nullptr)
        return;

    const int channels = channels_;
    const int64_t b0 = b0_, b1 = b1_, b2 = b2_, a1 = a1_, a2 = a2_;
    const int32_t gain = gainPercent_;

    auto filter = [&](int ch, int32_t x) -> int32_t {
        const int64_t acc = b0 * x + b1 * x1_[ch] + b2 * x2_[ch] - a1 * y1_[ch] - a2 * y2_[ch];
        const int32_t y = Narrow(acc >> 30);
        x2_[ch] = x1_[ch];
        x1_[ch] = x;
        y2_[ch] = y1_[ch];
        y1_[ch] = y;
        return y;
    };

    // Other sample sizes match neither branch and stay unchanged, as do trailing bytes that do not
    // fill a frame.
    if (bits == 16) {
        const uint32_t frames = bytes / 2 / channels;
        uint8_t* p = data;
        for (uint32_t k = 0; k < frames; ++k) {
            for (int ch = 0; ch < channels; ++ch, p += 2) {
                // Fourteen extra fraction bits limit rounding in the feedback: -32768 becomes
                // -2^29, which leaves headroom for the boost in 32 bits.
                const int32_t y = filter(ch, fx::Load16(p) * (1 << 14));
                fx::Store16(p, fx::Clamp16((y >> 14) * gain / 100));
            }
        }
    } else if (bits == 8) {
        const uint32_t frames = bytes / channels;
        uint8_t* p = data;
        for (uint32_t k = 0; k < frames; ++k) {
            for (int ch = 0; ch < channels; ++ch, ++p) {
                const int32_t y = filter(ch, (int32_t(*p) - 128) * (1 << 22));
                *p = static_cast<uint8_t>(fx::Clamp8((((y >> 14) * gain / 100) >> 8) + 128));
            }
        }
    }
}

}  // namespace tl
