#pragma once
// Helpers for the audio tests: devices that record or hold what they are given, samples.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/NullDevice.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wav.h"

namespace tl::test {

inline Bytes Pcm16(const std::vector<int16_t>& s) {
    Bytes b(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) {
        b[2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(s[i]) & 0xFF);
        b[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(s[i]) >> 8);
    }
    return b;
}

inline int16_t Sample16(const Bytes& b, size_t index) {
    return static_cast<int16_t>(Le16(b.data() + 2 * index));
}

// Counts down to a condition with a generous limit (tests must not hang, nor rely on tight timing).
template <class Pred>
bool WaitUntil(Pred pred, int limitMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A device that keeps every written header until the test completes it. Reset completes all of
// them, in order, through the callback, and leaves the device paused.
class HoldingDevice : public AudioDevice {
public:
    struct Shared {
        std::mutex m;
        std::deque<WaveHeader*> held;
        Completion done;
        int opens = 0;
        int busyAnswers = 0;      // Open answers Busy this many times first
        bool failOpen = false;
        bool paused = false;
        int pauses = 0;
        uint32_t volume = 0xFFFFFFFFu;
        uint64_t played = 0;      // what PlayedFrames answers: the test moves it
    };
    explicit HoldingDevice(std::shared_ptr<Shared> s) : s_(std::move(s)) {}

    DeviceOpenResult Open(const PcmFormat&, Completion onDone) override {
        std::lock_guard<std::mutex> g(s_->m);
        ++s_->opens;
        if (s_->busyAnswers > 0) {
            --s_->busyAnswers;
            return DeviceOpenResult::Busy;
        }
        if (s_->failOpen) return DeviceOpenResult::Error;
        s_->done = std::move(onDone);
        s_->paused = false;
        return DeviceOpenResult::Ok;
    }
    void Close() override {}
    void Write(WaveHeader* h) override {
        std::lock_guard<std::mutex> g(s_->m);
        s_->held.push_back(h);
    }
    void Pause() override {
        std::lock_guard<std::mutex> g(s_->m);
        s_->paused = true;
        ++s_->pauses;
    }
    void Restart() override {
        std::lock_guard<std::mutex> g(s_->m);
        s_->paused = false;
    }
    void Reset() override {
        std::deque<WaveHeader*> all;
        Completion done;
        {
            std::lock_guard<std::mutex> g(s_->m);
            all.swap(s_->held);
            done = s_->done;
            s_->paused = true;
        }
        for (WaveHeader* h : all) done(h);
    }
    uint64_t PlayedFrames() override {
        std::lock_guard<std::mutex> g(s_->m);
        return s_->played;
    }
    void SetVolume(uint32_t v) override { std::lock_guard<std::mutex> g(s_->m); s_->volume = v; }
    uint32_t GetVolume() const override { return s_->volume; }

    // Completes the oldest held header (as the device thread would). False when none is held.
    static bool CompleteOne(Shared& s) {
        WaveHeader* h = nullptr;
        Completion done;
        {
            std::lock_guard<std::mutex> g(s.m);
            if (s.held.empty()) return false;
            h = s.held.front();
            s.held.pop_front();
            done = s.done;
        }
        done(h);
        return true;
    }
    static void SetPlayed(Shared& s, uint64_t frames) {
        std::lock_guard<std::mutex> g(s.m);
        s.played = frames;
    }
    static size_t Held(Shared& s) {
        std::lock_guard<std::mutex> g(s.m);
        return s.held.size();
    }

private:
    std::shared_ptr<Shared> s_;
};

// The Null device (real-time pacing) that also keeps a copy of everything written to it.
class RecordingDevice : public AudioDevice {
public:
    struct Shared {
        std::mutex m;
        Bytes written;
        size_t writes = 0;
    };
    explicit RecordingDevice(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
    DeviceOpenResult Open(const PcmFormat& f, Completion done) override { return inner_.Open(f, std::move(done)); }
    void Close() override { inner_.Close(); }
    void Write(WaveHeader* h) override {
        {
            std::lock_guard<std::mutex> g(s_->m);
            s_->written.insert(s_->written.end(), h->data, h->data + h->bytesRecorded);
            ++s_->writes;
        }
        inner_.Write(h);
    }
    void Pause() override { inner_.Pause(); }
    void Restart() override { inner_.Restart(); }
    void Reset() override { inner_.Reset(); }
    uint64_t PlayedFrames() override { return inner_.PlayedFrames(); }
    void SetVolume(uint32_t v) override { inner_.SetVolume(v); }
    uint32_t GetVolume() const override { return inner_.GetVolume(); }

private:
    std::shared_ptr<Shared> s_;
    NullDevice inner_;
};

}  // namespace tl::test
