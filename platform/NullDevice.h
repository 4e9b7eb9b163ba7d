#pragma once
// An audio device that plays nothing but takes its buffers at the pace of the clock, so timing,
// positions and completions behave as on a sound card. For machines without sound and for tests.
#include <atomic>

#include "platform/AudioDevice.h"
#include "platform/ClockedQueue.h"

namespace tl {

class NullDevice : public AudioDevice {
public:
    NullDevice() : queue_(true) {}
    ~NullDevice() override { Close(); }

    DeviceOpenResult Open(const PcmFormat& format, Completion onDone) override;
    void Close() override { queue_.Stop(); }
    void Write(WaveHeader* header) override { queue_.Write(header); }
    void Pause() override { queue_.Pause(); }
    void Restart() override { queue_.Restart(); }
    void Reset() override { queue_.Reset(); }
    uint64_t PlayedFrames() override { return queue_.PlayedFrames(); }
    void SetVolume(uint32_t volume) override { volume_ = volume; }
    uint32_t GetVolume() const override { return volume_; }

private:
    ClockedQueue queue_;
    std::atomic<uint32_t> volume_{0xFFFFFFFFu};
};

}  // namespace tl
