#pragma once
// Helpers for the engine tests: signals to fill WAV files with (tests/support builds and reads the
// files), audio devices for the engine (the platform's Null and WavFile devices plus a few that
// misbehave on purpose), and a harness that records every posted message.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/PlayerEngine.h"
#include "platform/AudioDevice.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wav.h"

namespace tl::test {

// Samples of a sine (16-bit interleaved, same value on every channel) or silence.
Bytes Sine16(int channels, int rate, int frames, double hz, int amplitude = 12000);
Bytes Sine8(int channels, int rate, int frames, double hz);
Bytes Silence(int channels, int bits, int frames);

std::u16string U16(const std::string& s);

// --- devices

WaveOutput::DeviceFactory NullFactory();
// Every device this factory makes writes to the same file (the writer is shared by path).
WaveOutput::DeviceFactory WavFactory(const std::string& path, bool fast);

// Refuses every open.
class FailingDevice : public AudioDevice {
public:
    DeviceOpenResult Open(const PcmFormat&, Completion) override { return DeviceOpenResult::Error; }
    void Close() override {}
    void Write(WaveHeader*) override {}
    void Pause() override {}
    void Restart() override {}
    void Reset() override {}
    uint64_t PlayedFrames() override { return 0; }
    void SetVolume(uint32_t) override {}
    uint32_t GetVolume() const override { return 0xFFFFFFFFu; }
};

// Delegates to an inner device, but Open waits until the gate opens (holds the engine in
// Preparing for as long as a test likes).
class GatedDevice : public AudioDevice {
public:
    GatedDevice(std::unique_ptr<AudioDevice> inner, std::shared_ptr<ManualResetEvent> gate,
                std::shared_ptr<ManualResetEvent> entered)
        : inner_(std::move(inner)), gate_(std::move(gate)), entered_(std::move(entered)) {}
    DeviceOpenResult Open(const PcmFormat& f, Completion c) override {
        entered_->Set();
        gate_->Wait();
        return inner_->Open(f, std::move(c));
    }
    void Close() override { inner_->Close(); }
    void Write(WaveHeader* h) override { inner_->Write(h); }
    void Pause() override { inner_->Pause(); }
    void Restart() override { inner_->Restart(); }
    void Reset() override { inner_->Reset(); }
    uint64_t PlayedFrames() override { return inner_->PlayedFrames(); }
    void SetVolume(uint32_t v) override { inner_->SetVolume(v); }
    uint32_t GetVolume() const override { return inner_->GetVolume(); }

private:
    std::unique_ptr<AudioDevice> inner_;
    std::shared_ptr<ManualResetEvent> gate_;
    std::shared_ptr<ManualResetEvent> entered_;
};

// --- the engine with a recording sink

class Harness {
public:
    explicit Harness(WaveOutput::DeviceFactory factory);
    // Over another format table (which must outlive the harness).
    Harness(const FormatTable& formats, WaveOutput::DeviceFactory factory);
    ~Harness();

    PlayerEngine& engine() { return *engine_; }
    bool Open(const std::string& path) { return engine_->OpenFile(U16(path)); }

    // Moves posted messages into the log until pred(log) holds or the time runs out.
    bool WaitFor(const std::function<bool(const std::vector<PostedMessage>&)>& pred,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits for a WM_PLAYER_STATE with this state after the log's current end.
    bool WaitState(PlayState s, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits until the log holds a Stopped message; its lParam, or -1 on time-out.
    intptr_t WaitStopped(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Drains what is pending now into the log.
    void Pump();

    // The states of the WM_PLAYER_STATE messages so far, with lParam.
    std::vector<std::pair<int, intptr_t>> States() const;
    std::vector<PostedMessage> Messages(uint32_t id) const;
    const std::vector<PostedMessage>& Log() const { return log_; }
    void ClearLog() {
        log_.clear();
        waitMark_ = 0;
    }
    QueueMessageSink& Sink() { return sink_; }

    OutputOptions Options() {
        OutputOptions o;
        engine_->GetOutputOptions(o);
        return o;
    }

private:
    QueueMessageSink sink_;
    std::unique_ptr<PlayerEngine> engine_;
    std::vector<PostedMessage> log_;
    size_t waitMark_ = 0;
};

}  // namespace tl::test
