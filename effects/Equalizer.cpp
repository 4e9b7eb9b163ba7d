/*
 * Turns slider positions into fixed-point gains and applies them to decoded subband samples. Set
 * does the floating-point work once and publishes 32 integer gains; Apply copies them and passes
 * the copy to ScaleSubbands. PreampGain256 stands apart from that path and has its own decibel
 * scale.
 */
#include "effects/Equalizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tl {

const uint8_t kSubbandBand[32] = {
    0, 1, 2, 3, 4, 5,                   // one subband each
    6, 6,                               //
    7, 7, 7, 7,                         //
    8, 8, 8, 8, 8, 8, 8, 8,             //
    9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9  //
};

double EqualizerDb(int32_t value) {
    // The line below runs from +20 dB at 0 to -20 dB at 63 and would give about 0.32 dB at 31, so
    // the neutral position is set apart.
    if (value == 31) return 0.0;
    return 20.0 - double(value) * 40.0 / 63.0;
}

std::array<int32_t, 32> ComputeSubbandGains(const EqualizerSettings& s) {
    std::array<int32_t, 32> gains{};
    const double preamp = EqualizerDb(s.preamp);
    for (int i = 0; i < 32; ++i) {
        double total = EqualizerDb(s.bands[kSubbandBand[i]]) + preamp;
        if (total > 18.0) total = 18.0;
        // At most 10^0.9 * 2^28, which fits; tiny values truncate to 0.
        gains[i] = static_cast<int32_t>(std::trunc(std::pow(10.0, total * 0.05) * 268435456.0 + 0.5));
    }
    return gains;
}

int32_t PreampGain256(int32_t preamp) {
    // A slider never goes below 0; a stored value that does would ask for an unbounded boost.
    preamp = std::max(preamp, 0);
    // 31 gives exactly 256, and 62, which is -20 dB, gives 25 after truncation.
    return static_cast<int32_t>(std::trunc(std::pow(10.0, (preamp - 31) * (-20.0 / 31.0) * 0.05) * 256.0));
}

void ScaleSubbands(int32_t (*sb)[36][32], int channels, int rows, const int32_t* gains) {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    for (int ch = 0; ch < channels; ++ch) {
        for (int row = 0; row < rows; ++row) {
            int32_t* s = sb[ch][row];
            for (int i = 0; i < 32; ++i) {
                const int64_t v = (int64_t{s[i]} * gains[i]) >> 28;
                // Gains reach almost 8.0, so samples beyond about 270 million can leave the 32-bit
                // range and are limited here.
                s[i] = static_cast<int32_t>(std::clamp(v, kMin, kMax));
            }
        }
    }
}

SubbandEqualizer::SubbandEqualizer() {
    for (auto& g : gains_) g.store(0x10000000, std::memory_order_relaxed);
}

void SubbandEqualizer::Set(const EqualizerSettings& s) {
    const auto gains = ComputeSubbandGains(s);
    for (int i = 0; i < 32; ++i) gains_[i].store(gains[i], std::memory_order_relaxed);
    enabled_.store(s.enabled != 0, std::memory_order_relaxed);
}

void SubbandEqualizer::Apply(int32_t (*sb)[36][32], int channels, int rows) const {
    if (!Enabled()) return;
    int32_t gains[32];
    // Copied once so that all rows and channels of this call use the same gains, even if Set runs
    // meanwhile.
    for (int i = 0; i < 32; ++i) gains[i] = gains_[i].load(std::memory_order_relaxed);
    // Negative counts become 0 and scale nothing; 36 is the row size of the array.
    ScaleSubbands(sb, std::clamp(channels, 0, 2), std::clamp(rows, 0, 36), gains);
}

}  // namespace tl
