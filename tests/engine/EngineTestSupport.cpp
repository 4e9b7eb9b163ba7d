#include "EngineTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Text.h"
#include "sources/Formats.h"

namespace tl::test {

Bytes Sine16(int channels, int rate, int frames, double hz, int amplitude) {
    Bytes b;
    b.reserve(static_cast<size_t>(frames) * channels * 2);
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
        for (int c = 0; c < channels; ++c) PutU16(b, static_cast<uint16_t>(v));
    }
    return b;
}

Bytes Sine8(int channels, int rate, int frames, double hz) {
    Bytes b;
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<uint8_t>(128 + std::lround(100 * std::sin(2 * M_PI * hz * i / rate)));
        for (int c = 0; c < channels; ++c) b.push_back(v);
    }
    return b;
}

Bytes Silence(int channels, int bits, int frames) {
    return Bytes(static_cast<size_t>(frames) * channels * bits / 8, bits == 8 ? 128 : 0);
}

std::u16string U16(const std::string& s) { return Utf8ToUtf16(s); }

WaveOutput::DeviceFactory NullFactory() {
    return [] {
        AudioDeviceChoice c;
        c.kind = AudioDeviceChoice::Null;
        return MakeAudioDevice(c);
    };
}

WaveOutput::DeviceFactory WavFactory(const std::string& path, bool fast) {
    return [path, fast] {
        AudioDeviceChoice c;
        c.kind = AudioDeviceChoice::WavFile;
        c.wavPath = path;
        c.fast = fast;
        return MakeAudioDevice(c);
    };
}

Harness::Harness(WaveOutput::DeviceFactory factory) : engine_(CreatePlayer(std::move(factory))) {
    engine_->SetNotifyWindow(&sink_);
}

Harness::Harness(const FormatTable& formats, WaveOutput::DeviceFactory factory)
    : engine_(CreatePlayer(formats, std::move(factory))) {
    engine_->SetNotifyWindow(&sink_);
}

Harness::~Harness() { DestroyPlayer(engine_); }

void Harness::Pump() {
    while (auto m = sink_.TryTake()) log_.push_back(*m);
}

bool Harness::WaitFor(const std::function<bool(const std::vector<PostedMessage>&)>& pred,
                      std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Pump();
        if (pred(log_)) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return false;
        if (auto m = sink_.Take(std::chrono::duration_cast<std::chrono::milliseconds>(end - now)))
            log_.push_back(*m);
    }
}

bool Harness::WaitState(PlayState s, std::chrono::milliseconds timeout) {
    const size_t from = waitMark_;
    const bool ok = WaitFor(
        [&](const std::vector<PostedMessage>& log) {
            for (size_t i = from; i < log.size(); ++i) {
                if (log[i].id == WM_PLAYER_STATE && static_cast<int>(log[i].wParam) == s) {
                    waitMark_ = i + 1;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return ok;
}

intptr_t Harness::WaitStopped(std::chrono::milliseconds timeout) {
    intptr_t result = -1;
    const size_t from = waitMark_;
    WaitFor(
        [&](const std::vector<PostedMessage>& log) {
            for (size_t i = from; i < log.size(); ++i) {
                if (log[i].id == WM_PLAYER_STATE && log[i].wParam == kStopped) {
                    result = log[i].lParam;
                    waitMark_ = i + 1;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return result;
}

std::vector<std::pair<int, intptr_t>> Harness::States() const {
    std::vector<std::pair<int, intptr_t>> out;
    for (const auto& m : log_)
        if (m.id == WM_PLAYER_STATE) out.emplace_back(static_cast<int>(m.wParam), m.lParam);
    return out;
}

std::vector<PostedMessage> Harness::Messages(uint32_t id) const {
    std::vector<PostedMessage> out;
    for (const auto& m : log_)
        if (m.id == id) out.push_back(m);
    return out;
}

}  // namespace tl::test
