#pragma once
// One delay line used two ways: kind 0 feeds the output back (reverb), kind 1 feeds the input
// forward (echo).
#include <cstdint>
#include <vector>

#include "effects/EffectTypes.h"
#include "platform/Lock.h"

namespace tl {

class DelayEffect {
public:
    enum Kind { kReverb = 0, kEcho = 1 };
    explicit DelayEffect(Kind kind);

    void Set(const EffectParams& p);
    void Get(EffectParams& p) const;
    void Prepare(int channels, int sampleRate);
    void Clear();                         // seek handling
    void Release();                       // end of playback
    void Process(int bits, uint8_t* data, uint32_t bytes);
    int32_t LineLength() const;

private:
    const Kind kind_;
    int32_t channels_ = 0;
    int32_t sampleRate_ = 0;
    int32_t read_ = 1;
    int32_t write_ = 0;
    int32_t length_ = 0;
    std::vector<int32_t> line_;
    mutable CountedLock lock_;
    int32_t enabled_ = 0;
    int32_t delay_ = 100;
    int32_t rate_ = 20;
};

}  // namespace tl
