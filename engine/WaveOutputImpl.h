#pragma once
// WaveOutput's state, shared by its files (WaveOutput.cpp: the ring and normal mode;
// WaveOutputThread.cpp: always-open mode; WaveOutputSamples.cpp: the sample arithmetic).
// Fields are guarded as marked: [dev] device lock, [ring] ring lock, [atomic], [const while open].
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/WaveOutput.h"
#include "platform/AudioDevice.h"
#include "platform/Event.h"
#include "platform/Lock.h"

namespace tl {

struct WaveOutput::Impl {
    explicit Impl(DeviceFactory f) : factory(std::move(f)) {}

    DeviceFactory factory;
    CountedLock deviceLock;
    CountedLock ringLock;

    // Settings [dev; changed only while closed]
    int bufferMs = 500;
    bool alwaysOpen = false;
    bool fadeOn = false;

    std::unique_ptr<AudioDevice> device;   // [dev]
    PcmFormat format;                      // [const while open]
    std::atomic<uint32_t> volume{0xFFFFFFFFu};

    // The ring [ring]
    ManualResetEvent freeEvent{true};      // signalled while a ring buffer is free
    ManualResetEvent playedEvent{false};   // a buffer came back or the ring restarted; reset by its waiter
    std::vector<WaveHeader> ring;
    std::vector<uint8_t> ringMemory;
    int ringCount = 8;
    int queued = 0;
    int nextIndex = 0;
    int readIndex = 0;                     // always-open: next ring buffer to copy from
    uint32_t bufferSize = 16384;
    uint64_t samplesWritten = 0;
    bool closing = false;                  // a waiter woken now gets no buffer: the ring goes
    // Set when the ring fills up. The decode thread is then woken only once half the ring has
    // played, and refills it in one go rather than one buffer per wake-up.
    bool refillHeld = false;

    // A queued ring buffer was played (queued already counted down) [ring held].
    void BufferReturned();

    // Empties the ring's count and indexes and wakes a waiter [ring held].
    void RestartRing();

    // Fade-in [dev]
    int fadeStep = 0;
    int fadeGain = 0;
    int fadeRemaining = 0;

    // Levels, written by completions, read by the engine [atomic]
    std::atomic<bool> metering{false};
    std::atomic<int> levelLeft{0};
    std::atomic<int> levelRight{0};

    // Always-open mode
    static constexpr int kDeviceBuffers = 8;
    std::atomic<bool> paused{false};
    // Ring samples count as played once the device has played them, not when they are copied:
    // each device buffer remembers where it starts in the device's frame count and how many
    // real frames lead it. A reset zeroes those of the buffers still out, which then count nothing.
    struct DeviceSpan {
        uint64_t start = 0;
        uint32_t frames = 0;
        bool out = false;
    };
    std::array<DeviceSpan, kDeviceBuffers> spans{};     // [ring] by device buffer
    uint64_t samplesPlayed = 0;            // [ring] real frames of completed device buffers
    uint64_t deviceFramesWritten = 0;      // [dev]
    // Played ring samples with the device at devicePlayed frames [ring held].
    uint64_t AlwaysOpenPlayed(uint64_t devicePlayed) const;
    ManualResetEvent wake{false};
    std::thread thread;
    std::atomic<bool> quit{false};
    std::atomic<int> toRefill{0};
    std::array<WaveHeader, kDeviceBuffers> deviceHeaders{};   // [dev]
    std::array<bool, kDeviceBuffers> alreadySilent{};         // [dev]
    int nextDevice = 0;                                       // [dev]
    std::vector<uint8_t> deviceMemory;                        // [dev]
    uint32_t deviceBufferSize = 0;                            // [dev]

    // Normal mode completion: a ring buffer has been played.
    void OnRingBufferDone(WaveHeader* h);
    // Always-open completion: a device buffer wants refilling.
    void OnDeviceBufferDone(WaveHeader* h);
    void Measure(const WaveHeader* h, uint32_t limit);

    bool StartThread();   // [dev held]
    void StopThread();    // no lock held
    void ThreadMain();
    void RefillOne();     // [dev held]

    void ArmFade();       // [dev held]
    void ApplyFade(uint8_t* data, uint32_t bytes);   // [dev held]
};

}  // namespace tl
