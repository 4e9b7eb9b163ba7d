#pragma once
// Low-shelf biquad at 140 Hz (level 0..20, half a decibel a step) followed by a fixed attenuation
// that keeps loudness roughly even. 64-bit fixed point coefficients with 30 fraction bits.
#include <atomic>
#include <cstdint>

#include "platform/Lock.h"

namespace tl {

class BassBoost {
public:
    void SetLevel(int level);
    int GetLevel() const { return level_.load(std::memory_order_relaxed); }
    void Design(int channels, int sampleRate);
    void Clear();                         // seek handling
    void ForgetFormat();                  // end of playback
    void Process(int bits, uint8_t* data, uint32_t bytes);

private:
    int64_t a1_ = 0, a2_ = 0, b0_ = 0, b1_ = 0, b2_ = 0;
    int32_t x1_[2] = {0, 0}, x2_[2] = {0, 0}, y1_[2] = {0, 0}, y2_[2] = {0, 0};
    int32_t channels_ = 0;
    int32_t sampleRate_ = 0;
    std::atomic<int32_t> level_{0};
    int32_t gainPercent_ = 100;
    mutable CountedLock lock_;
};

}  // namespace tl
