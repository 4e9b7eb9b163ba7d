#pragma once
// Widens the stereo image by adding each channel's difference from the other. No lock: its three
// fields are word-sized and written by the user-interface thread while the decode thread reads.
#include <atomic>
#include <cstdint>

#include "effects/EffectTypes.h"

namespace tl {

class Surround {
public:
    void Set(const EffectParams& p);
    void Get(EffectParams& p) const;
    void Process(int bits, uint8_t* data, uint32_t bytes);   // stereo buffers only

private:
    std::atomic<int32_t> enabled_{0};
    std::atomic<int32_t> rate_{20};
    std::atomic<int32_t> gain_{92};
};

// gain = trunc(10^(rate * -0.00175) * 100), shared by surround and 3D chorus.
int EffectGainPercent(int rate);

}  // namespace tl
