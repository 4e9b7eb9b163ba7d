#pragma once
// The playback queue of a device that has no sound card behind it: headers are "played" by the
// clock (or, unpaced, as fast as a thread can take them) and completed in order on the queue's
// own thread. The Null and WavFile devices share it; a Sink sees the frames as they are played.
//
// Unpaced, a buffer marked kWaveFlagPadded is still played by the clock (so an always-open
// writer does not spin) and only its real bytes reach the sink.
//
// Threads: Start/Stop/Write/Pause/Restart/Reset/PlayedFrames from any thread (the device's
// callers). Completions run on the queue's thread, on the writer's thread for unpaced data, or
// on the caller's thread inside Reset and Stop, never with the queue's state lock held. Sink
// calls run under the state lock, on whichever thread advanced the clock; a sink must not call
// back into the queue.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/AudioDevice.h"

namespace tl {

class ClockedQueue {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        // Whole frames of a header, in play order.
        virtual void Played(const uint8_t* data, uint32_t bytes) = 0;
        // A stretch the clock ran with nothing queued (only between played frames; paced only).
        virtual void Starved(uint64_t frames) = 0;
    };

    // paced: consume frames at the format's rate; otherwise as fast as the thread runs.
    explicit ClockedQueue(bool paced) : paced_(paced) {}
    ~ClockedQueue() { Stop(); }
    ClockedQueue(const ClockedQueue&) = delete;
    ClockedQueue& operator=(const ClockedQueue&) = delete;

    // Starts running (not paused). sink may be null.
    bool Start(const PcmFormat& format, AudioDevice::Completion onDone, Sink* sink);
    // Completes whatever is still queued, then ends the thread.
    void Stop();
    void Write(WaveHeader* header);
    void Pause();
    void Restart();
    // Completes every queued header before it returns and leaves the queue paused.
    void Reset();
    uint64_t PlayedFrames();

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        WaveHeader* header;
        uint32_t frames;
        uint32_t done;     // frames already played
        bool padded;       // kWaveFlagPadded: played by the clock even when unpaced
    };

    // Whole bytes of an entry's first `frames` frames that go to the sink.
    uint32_t SinkBytes(const Entry& e, uint32_t frames) const;

    void Run();
    // Moves the clock to now: plays frames, moves finished headers to finished_. Needs m_.
    void Advance(Clock::time_point now);
    // Finished headers plus (when all) the rest of the queue, in order. Needs m_.
    std::vector<WaveHeader*> TakeFinished(bool all);
    void Deliver(const std::vector<WaveHeader*>& headers);

    const bool paced_;
    PcmFormat format_;
    AudioDevice::Completion onDone_;
    Sink* sink_ = nullptr;

    std::mutex deliverM_;   // held while completions are delivered, keeps them in order
    std::mutex m_;          // the state below
    std::condition_variable cv_;
    std::deque<Entry> queue_;
    std::vector<WaveHeader*> finished_;
    bool started_ = false;
    bool running_ = false;
    bool quit_ = false;
    bool playedSomething_ = false;   // silence is only recorded between played frames
    uint64_t played_ = 0;
    uint64_t starved_ = 0;
    Clock::time_point anchor_;
    uint64_t sinceAnchor_ = 0;       // frames the clock has accounted for since anchor_
    std::thread thread_;
};

}  // namespace tl
