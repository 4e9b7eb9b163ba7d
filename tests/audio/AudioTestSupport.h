#pragma once
// Helpers for the audio tests: devices that record or hold what they are given, a small WAV
// reader, temporary paths.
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

namespace tl::test {

using Bytes = std::vector<uint8_t>;

inline std::string TempPath(const std::string& name) {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/tl-audio-XXXXXX";
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    return dir + "/" + name;
}

inline Bytes ReadFile(const std::string& path) {
    Bytes out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

inline uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A parsed WAV file: its fmt fields, its data, and whether the RIFF size matches the file.
struct WavFile {
    bool ok = false;
    uint16_t tag = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    bool riffSizeMatches = false;
    Bytes fmtBody;
    Bytes data;
};

inline WavFile ParseWav(const Bytes& b) {
    WavFile w;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return w;
    w.riffSizeMatches = Le32(b.data() + 4) + 8 == b.size();
    size_t pos = 12;
    bool haveFmt = false;
    while (pos + 8 <= b.size()) {
        const uint32_t size = Le32(b.data() + pos + 4);
        const uint8_t* body = b.data() + pos + 8;
        const size_t avail = b.size() - pos - 8;
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && size >= 16 && size <= avail) {
            w.fmtBody.assign(body, body + size);
            w.tag = Le16(body);
            w.channels = Le16(body + 2);
            w.rate = Le32(body + 4);
            w.blockAlign = Le16(body + 12);
            w.bits = Le16(body + 14);
            haveFmt = true;
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            const size_t n = std::min<size_t>(size, avail);
            w.data.assign(body, body + n);
            w.ok = haveFmt;
            return w;
        }
        pos += 8 + size + (size & 1);
    }
    return w;
}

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
