#pragma once
// Subtracts a slowly swept, 6-8 ms delayed copy of each channel from itself; the two channels'
// sweeps are half a period apart. Stereo only.
#include <cstdint>
#include <vector>

#include "effects/EffectTypes.h"
#include "platform/Lock.h"

namespace tl {

class Chorus3D {
public:
    void Set(const EffectParams& p);
    void Get(EffectParams& p) const;      // delay field left as it was
    void Prepare(int sampleRate);         // allocates both lines, then Reset
    void Reset();                         // also the seek handling
    void Release();                       // end of playback
    void Process(int bits, uint8_t* data, uint32_t bytes);
    bool HasLines() const;

private:
    mutable CountedLock lock_;
    int32_t enabled_ = 0;
    int32_t rate_ = 50;
    int32_t gain_ = 81;
    int32_t length_ = 0;
    int32_t write_[2] = {0, 0};
    int32_t sweep_[2] = {0, 0};
    int32_t baseDelay_ = 0;
    std::vector<int32_t> line_[2];
};

}  // namespace tl
