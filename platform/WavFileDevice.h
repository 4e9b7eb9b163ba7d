#pragma once
// An audio device that records what it plays into a WAV file: paced by the clock like the Null
// device (gaps where it ran dry are recorded as silence), or, "fast", as quickly as buffers come
// (no idle silence). For tests, rendering and benchmarks. The file rules are WavFileWriter's.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/ClockedQueue.h"
#include "platform/WavFileWriter.h"

namespace tl {

class WavFileDevice : public AudioDevice, private ClockedQueue::Sink {
public:
    WavFileDevice(std::string path, bool fast);
    ~WavFileDevice() override { Close(); }

    DeviceOpenResult Open(const PcmFormat& format, Completion onDone) override;
    void Close() override;
    void Write(WaveHeader* header) override { queue_.Write(header); }
    void Pause() override { queue_.Pause(); }
    void Restart() override { queue_.Restart(); }
    void Reset() override;
    uint64_t PlayedFrames() override { return queue_.PlayedFrames(); }
    void SetVolume(uint32_t volume) override { volume_ = volume; }
    uint32_t GetVolume() const override { return volume_; }

    // The file the current (or next) open writes to.
    std::string CurrentPath() const { return writer_->CurrentPath(); }

private:
    void Played(const uint8_t* data, uint32_t bytes) override;
    void Starved(uint64_t frames) override;

    std::shared_ptr<WavFileWriter> writer_;
    PcmFormat format_;
    bool open_ = false;
    std::vector<uint8_t> scratch_;   // volume is applied on a copy
    std::atomic<uint32_t> volume_{0xFFFFFFFFu};
    ClockedQueue queue_;             // last: its thread ends before the members above go
};

}  // namespace tl
