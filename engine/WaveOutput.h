#pragma once
// The ring of output buffers in front of the audio device: hands free buffers to the decode
// thread, queues filled ones, counts frames written and played, fades in after a reset, measures
// levels. Normal mode queues ring buffers on the device; always-open mode runs a time-critical
// output thread that copies ring data into eight small device buffers and plays silence when
// idle or paused, so the device never stops.
//
// Threads: the decode thread calls GetFreeBuffer, Queue, QueuedSamples and (through the engine)
// Reset, Pause, Resume; the user-interface thread calls Reset, Pause, Resume, PlayedSamples, Close.
// Completions arrive on the device's thread and take only the ring lock.
// Lock order: device lock, then ring lock.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/Types.h"
#include "platform/AudioDevice.h"
#include "platform/Event.h"
#include "platform/Lock.h"

namespace tl {

class WaveOutput {
public:
    // The factory makes a device at each Open (so a test can hand in a WavFile or Null device).
    using DeviceFactory = std::function<std::unique_ptr<AudioDevice>()>;
    explicit WaveOutput(DeviceFactory factory);
    ~WaveOutput();

    bool SetParams(int bufferMs, bool alwaysOpen, bool fade);
    void GetParams(int& bufferMs, bool& alwaysOpen, bool& fade) const;

    bool Open(int channels, int sampleRate, int bits);
    void Close();
    void Reset();
    bool IsOpen() const;

    WaveHeader* GetFreeBuffer();          // blocks until a ring buffer is free
    void Queue(WaveHeader* header);       // header->bytesRecorded bytes; 0 gives it back unplayed
    void Pause();
    void Resume();
    void CancelFade();                    // a start from position 0 is never faded in

    uint64_t PlayedSamples();
    uint64_t QueuedSamples();
    bool IsDrained();
    // Returns once a buffer has come back from the device or the output was reset since the last
    // call, or when the time is up: lets the end-of-track drain sleep instead of polling.
    void WaitForPlayed(std::chrono::milliseconds most);
    void GetBufferInfo(uint32_t& totalBytes, uint32_t& usedBytes);
    uint32_t BufferSize() const;
    int RingCount() const;
    int QueuedCount() const;
    bool AllQueued() const;               // every ring buffer is queued

    void SetLevelMetering(bool on);
    bool GetLevelMetering() const;
    void GetLevels(int& left, int& right) const;

    // Volume of the device (low word left, high word right; 0xFFFF unity), kept across opens.
    void SetVolume(uint32_t volume);
    uint32_t GetVolume() const;

    const PcmFormat& Format() const { return format_; }

    // Pure helpers, also used by the engine's silence trimming and the preamp.
    static void ApplyGain(uint8_t* data, uint32_t bytes, int bits, int gain256);
    static uint32_t SilentBytes(bool fromEnd, const uint8_t* data, uint32_t bytes, int channels, int bits);
    static void MeasureLevels(const uint8_t* data, uint32_t bytes, int channels, int bits, int& left, int& right);
    static int RingCountFor(int channels, int sampleRate, int bits, int bufferMs);
    static uint32_t BufferSizeFor(int channels, int sampleRate, int bits);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    PcmFormat format_;
};

}  // namespace tl
