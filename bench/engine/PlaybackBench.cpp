// What real-time playback costs beyond decoding. In one run: a 30-second 128 kbit/s MP3 played
// through the whole engine at real time into the paced Null device, against the same file
// rendered flat out into an unpaced device that drops the samples. Both with effects, equaliser
// and level metering off; the figures are process CPU time (user + system, every thread), so the
// paced run's extra is what the waits, wake-ups and hand-offs between the decode, output and
// device threads cost. Goal: paced / flat out <= 1.2.
//
// Also counts how often the playback threads came out of a wait per second of playback.
//
// Usage: playback_bench [seconds of audio, default 30] [flat-out rounds, default 5]
// The test file is made with sox and lame into TUNELUME_BENCH_DIR (default
// /tmp/tunelume-bench-playback).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/BenchMusic.h"
#include "bench/support/BenchTiming.h"
#include "engine/PlayerEngine.h"
#include "platform/ClockedQueue.h"
#include "platform/MessageSink.h"
#include "platform/NullDevice.h"
#include "platform/Text.h"
#include "platform/WakeCount.h"
#include "sources/Formats.h"

namespace {

// The Null device without its clock: takes every buffer the moment it arrives.
class FlatOutDevice : public tl::AudioDevice {
public:
    tl::DeviceOpenResult Open(const tl::PcmFormat& f, Completion onDone) override {
        return queue_.Start(f, std::move(onDone), nullptr) ? tl::DeviceOpenResult::Ok : tl::DeviceOpenResult::Error;
    }
    void Close() override { queue_.Stop(); }
    void Write(tl::WaveHeader* h) override { queue_.Write(h); }
    void Pause() override { queue_.Pause(); }
    void Restart() override { queue_.Restart(); }
    void Reset() override { queue_.Reset(); }
    uint64_t PlayedFrames() override { return queue_.PlayedFrames(); }
    void SetVolume(uint32_t v) override { volume_ = v; }
    uint32_t GetVolume() const override { return volume_; }

private:
    tl::ClockedQueue queue_{false};
    uint32_t volume_ = 0xFFFFFFFFu;
};

struct Cost {
    double cpu = -1;
    double wall = -1;
    uint64_t wakes = 0;
};

Cost Play(const std::string& path, bool paced) {
    tl::QueueMessageSink sink;
    auto engine = tl::CreatePlayer([paced]() -> std::unique_ptr<tl::AudioDevice> {
        if (paced) return std::make_unique<tl::NullDevice>();
        return std::make_unique<FlatOutDevice>();
    });
    engine->SetNotifyWindow(&sink);
    engine->SetLevelMetering(false);
    const uint64_t w0 = tl::ThreadWakes().load();
    const tl::bench::Stopwatch watch;
    if (!engine->OpenFile(tl::PathFromNative(path)) || !tl::bench::PlayToEnd(*engine, sink, std::chrono::seconds(600)))
        return {};
    const tl::bench::Cost elapsed = watch.Elapsed();
    Cost c{elapsed.cpu, elapsed.wall, tl::ThreadWakes().load() - w0};
    tl::DestroyPlayer(engine);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string dir = tl::bench::BenchDir("/tmp/tunelume-bench-playback");
    const std::string mp3 = dir + "/playback-" + std::to_string(seconds) + "s.mp3";
    if (!tl::bench::MakeBenchMusic(mp3, seconds, "lame --quiet -b 128", false)) return 1;
    // The flat-out render is short and noisy: best of several, before and after the paced run.
    Cost flat{1e9, 1e9, 0};
    auto keepFlat = [&] {
        const Cost c = Play(mp3, false);
        if (c.cpu < 0) return false;
        if (c.cpu < flat.cpu) flat = c;
        return true;
    };
    for (int r = 0; r < (rounds + 1) / 2; ++r)
        if (!keepFlat()) return std::fprintf(stderr, "flat-out render failed\n"), 1;
    const Cost paced = Play(mp3, true);
    if (paced.cpu < 0) return std::fprintf(stderr, "paced playback failed\n"), 1;
    for (int r = 0; r < rounds / 2; ++r)
        if (!keepFlat()) return std::fprintf(stderr, "flat-out render failed\n"), 1;

    std::printf("%d-second 128 kbit/s MP3, CPU (wall), effects, equaliser and metering off\n", seconds);
    std::printf("  flat out (best of %d):   %.3f s (%.3f s)\n", rounds, flat.cpu, flat.wall);
    std::printf("  real time, Null device: %.3f s (%.3f s), %.1f thread wake-ups per second\n", paced.cpu,
                paced.wall, double(paced.wakes) / std::max(paced.wall, 1e-9));
    std::printf("  ratio real time / flat out: %.3f (goal <= 1.2)\n", paced.cpu / flat.cpu);
    return 0;
}
