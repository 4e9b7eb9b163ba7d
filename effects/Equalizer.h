#pragma once
// The ten-band equaliser with preamp. For MPEG audio it scales the 32 subband signals between
// frame decoding and synthesis (SubbandEqualizer); for every other source only the preamp acts, as
// a plain gain on the PCM (PreampGain256).
//
// Values are slider positions: 31 is 0 dB, smaller boosts, larger cuts.
#include <array>
#include <atomic>
#include <cstdint>

#include "effects/EffectTypes.h"

namespace tl {

// Band (0-based) of each subband, lowest subband first.
extern const uint8_t kSubbandBand[32];

// Decibels of a slider value on the subband path: 0 at 31, else 20 - v * 40 / 63.
double EqualizerDb(int32_t value);
// 28 fraction bits (0x10000000 = 1.0); band plus preamp limited to +18 dB, no lower limit.
std::array<int32_t, 32> ComputeSubbandGains(const EqualizerSettings& s);
// The PCM preamp in 1/256 units (256 = 1.0), 20/31 dB a step; values below 0 count as 0 (+20 dB).
int32_t PreampGain256(int32_t preamp);

// s = (s * gain) >> 28 in 64 bits, saturated to 32 bits, for channels x rows x 32 subbands.
void ScaleSubbands(int32_t (*sb)[36][32], int channels, int rows, const int32_t* gains);

// The gains of one decoder. Set runs on the user-interface thread while the decode thread applies
// the table: each gain is a relaxed atomic word, so a frame may see a mix of old and new gains.
class SubbandEqualizer {
public:
    SubbandEqualizer();
    void Set(const EqualizerSettings& s);
    bool Enabled() const { return enabled_.load(std::memory_order_relaxed); }
    // Scales the frame's subband samples when enabled.
    void Apply(int32_t (*sb)[36][32], int channels, int rows) const;
    int32_t Gain(int subband) const { return gains_[subband].load(std::memory_order_relaxed); }

private:
    std::atomic<bool> enabled_{false};
    std::array<std::atomic<int32_t>, 32> gains_;
};

}  // namespace tl
