// Renders a five-minute 44.1 kHz stereo WAV through the whole engine (file reader, WAV source,
// buffer pipeline with effects, equaliser and level metering off, ring, fast WavFile device) and,
// in the same run, copies the same bytes in user space with 64 KiB reads and writes. Prints both
// costs and their ratio (goal: <= 1.3).
//
// Costs are process CPU time (user + system, every thread of the engine counts): on a machine
// shared with other builds, wall time mostly measures the neighbours. Wall times are printed too.
// Both write a fresh 53 MB file per round; each part starts after a sync and the order alternates,
// and both the best of each and the median of the per-round ratios are printed.
//
// Usage: engine_bench [seconds of audio, default 300] [rounds, default 5]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/support/BenchTiming.h"
#include "engine/PlayerEngine.h"
#include "platform/MessageSink.h"
#include "platform/Text.h"
#include "sources/Formats.h"

namespace {

using tl::bench::Cost;

void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

bool WriteTestWav(const std::string& path, int seconds) {
    const int rate = 44100, channels = 2;
    const uint32_t frames = static_cast<uint32_t>(rate) * seconds;
    const uint32_t dataBytes = frames * channels * 2;
    std::vector<uint8_t> h;
    h.insert(h.end(), {'R', 'I', 'F', 'F'});
    PutU32(h, 36 + dataBytes);
    h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(h, 16);
    PutU16(h, 1);
    PutU16(h, channels);
    PutU32(h, rate);
    PutU32(h, rate * channels * 2);
    PutU16(h, channels * 2);
    PutU16(h, 16);
    h.insert(h.end(), {'d', 'a', 't', 'a'});
    PutU32(h, dataBytes);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(h.data(), 1, h.size(), f);
    std::vector<uint8_t> block;
    block.reserve(rate * 4);
    for (int s = 0; s < seconds; ++s) {
        block.clear();
        for (int i = 0; i < rate; ++i) {
            const double t = (static_cast<double>(s) * rate + i) / rate;
            PutU16(block, static_cast<uint16_t>(static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440 * t))));
            PutU16(block, static_cast<uint16_t>(static_cast<int16_t>(9000 * std::sin(2 * M_PI * 554 * t))));
        }
        std::fwrite(block.data(), 1, block.size(), f);
    }
    return std::fclose(f) == 0;
}

Cost RenderThroughEngine(const std::string& in, const std::string& out) {
    tl::QueueMessageSink sink;
    auto engine = tl::CreatePlayer([out] {
        tl::AudioDeviceChoice c;
        c.kind = tl::AudioDeviceChoice::WavFile;
        c.wavPath = out;
        c.fast = true;
        return tl::MakeAudioDevice(c);
    });
    engine->SetNotifyWindow(&sink);
    engine->SetLevelMetering(false);
    const tl::bench::Stopwatch watch;
    if (!engine->OpenFile(tl::Utf8ToUtf16(in)) || !tl::bench::PlayToEnd(*engine, sink, std::chrono::seconds(120))) return {};
    // Closing the engine finishes the file (header, rename): part of the render's cost.
    tl::DestroyPlayer(engine);
    return watch.Elapsed();
}

Cost PlainCopy(const std::string& in, const std::string& out) {
    const tl::bench::Stopwatch watch;
    const int r = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
    const int w = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (r < 0 || w < 0) return {};
    std::vector<uint8_t> buf(64 * 1024);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(r, buf.data(), buf.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (::write(w, buf.data(), static_cast<size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    ::close(r);
    if (::close(w) != 0 || !ok) return {};
    return watch.Elapsed();
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 300;
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    const auto dir = std::filesystem::temp_directory_path() / ("tl-engine-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "in.wav").string();
    if (!WriteTestWav(in, seconds)) {
        std::fprintf(stderr, "cannot write %s\n", in.c_str());
        return 1;
    }
    Cost bestEngine{1e9, 1e9}, bestCopy{1e9, 1e9};
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) {
        const std::string engineOut = (dir / ("engine-" + std::to_string(r) + ".wav")).string();
        const std::string copyOut = (dir / ("copy-" + std::to_string(r) + ".wav")).string();
        // Each part starts with no dirty pages left from the one before, and the order alternates
        // so neither always runs second.
        Cost e, c;
        ::sync();
        if (r % 2 == 0) {
            e = RenderThroughEngine(in, engineOut);
            ::sync();
            c = PlainCopy(in, copyOut);
        } else {
            c = PlainCopy(in, copyOut);
            ::sync();
            e = RenderThroughEngine(in, engineOut);
        }
        if (e.cpu < 0 || c.cpu < 0) {
            std::fprintf(stderr, "round %d failed\n", r);
            return 1;
        }
        const auto engineBytes = std::filesystem::file_size(engineOut);
        std::printf("round %d: engine %.3f s CPU (%.3f s wall, %llu bytes), copy %.3f s CPU (%.3f s wall)\n", r,
                    e.cpu, e.wall, static_cast<unsigned long long>(engineBytes), c.cpu, c.wall);
        ratios.push_back(e.cpu / c.cpu);
        tl::bench::KeepLowest(bestEngine, e);
        tl::bench::KeepLowest(bestCopy, c);
        std::filesystem::remove(engineOut);
        std::filesystem::remove(copyOut);
    }
    std::printf("audio: %d s of 44.1 kHz stereo 16-bit (%llu bytes)\n", seconds,
                static_cast<unsigned long long>(std::filesystem::file_size(in)));
    std::printf("best engine render:     %.3f s CPU (%.3f s wall)\n", bestEngine.cpu, bestEngine.wall);
    std::printf("best 64 KiB plain copy: %.3f s CPU (%.3f s wall)\n", bestCopy.cpu, bestCopy.wall);
    std::sort(ratios.begin(), ratios.end());
    std::printf("ratio engine/copy (CPU): best %.2f, median of rounds %.2f (goal <= 1.3)\n",
                bestEngine.cpu / bestCopy.cpu, ratios[ratios.size() / 2]);
    std::filesystem::remove_all(dir);
    return 0;
}
