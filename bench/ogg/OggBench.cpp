// Ogg Vorbis decoding speed. In one run: a 5-minute stereo Ogg Vorbis file rendered through the
// whole engine into the fast WavFile device (equaliser, effects and level metering off), against a
// bare Tremor loop over the same file (ov_open on a stdio file, ov_read into a 4 KB buffer, the
// samples written to a file). Goal: engine / bare <= 1.05.
// Each figure is the best of several runs, in process CPU time (every thread of the engine counts):
// on a shared machine wall time mostly measures the neighbours. Wall times are printed too. The
// test file is made with sox and oggenc into TUNELUME_BENCH_DIR (default /tmp/tunelume-bench-ogg).
//
// Usage: ogg_bench [rounds, default 3]
#include <time.h>

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchMusic.h"
#include "engine/PlayerEngine.h"
#include "platform/MessageSink.h"
#include "platform/Text.h"
#include "platform/WavFileDevice.h"
#include "sources/Formats.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Cost {
    double cpu = -1;
    double wall = -1;
};

std::string Dir() {
    const char* d = std::getenv("TUNELUME_BENCH_DIR");
    const std::string dir = d && *d ? d : "/tmp/tunelume-bench-ogg";
    fs::create_directories(dir);
    return dir;
}

bool MakeOgg(const std::string& path, int seconds) {
    return tl::bench::MakeBenchMusic(path, seconds, "oggenc -Q -q 4 -o", true);
}

// The bare loop: what decoding costs without the player around it.
Cost BareTremor(const std::string& path, const std::string& out, uint64_t& frames) {
    const auto t0 = Clock::now();
    const double c0 = CpuSeconds();
    std::FILE* raw = std::fopen(out.c_str(), "wb");
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!raw || !in) return {};
    // Large writes, as the WavFile device makes them.
    std::vector<char> ioBuffer(256 * 1024);
    std::setvbuf(raw, ioBuffer.data(), _IOFBF, ioBuffer.size());
    OggVorbis_File vf;
    if (ov_open(in, &vf, nullptr, 0) != 0) return {};
    const int channels = ov_info(&vf, -1)->channels;
    char buf[4096];
    int link = 0;
    long n;
    uint64_t bytes = 0;
    while ((n = ov_read(&vf, buf, sizeof buf, &link)) != 0) {
        if (n < 0) continue;
        std::fwrite(buf, 1, static_cast<size_t>(n), raw);
        bytes += static_cast<uint64_t>(n);
    }
    ov_clear(&vf);
    const bool written = std::fclose(raw) == 0;
    const Cost cost{CpuSeconds() - c0, std::chrono::duration<double>(Clock::now() - t0).count()};
    frames = bytes / (2 * static_cast<uint64_t>(channels));
    return written ? cost : Cost{};
}

bool WaitStopped(tl::QueueMessageSink& sink) {
    for (;;) {
        auto m = sink.Take(std::chrono::seconds(300));
        if (!m) return false;
        if (m->id == tl::WM_PLAYER_STATE && m->wParam == tl::kStopped) return m->lParam == 0;
    }
}

Cost EngineRender(const std::string& path, const std::string& out) {
    tl::QueueMessageSink sink;
    tl::PlayerEngine engine(tl::BuiltInFormats(), [out] { return std::make_unique<tl::WavFileDevice>(out, true); });
    engine.SetNotifyWindow(&sink);
    engine.SetLevelMetering(false);
    const auto t0 = Clock::now();
    const double c0 = CpuSeconds();
    if (!engine.OpenFile(tl::PathFromNative(path)) || !engine.Play() || !WaitStopped(sink)) return {};
    const Cost cost{CpuSeconds() - c0, std::chrono::duration<double>(Clock::now() - t0).count()};
    engine.Close();
    return cost;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string dir = Dir();
    const std::string five = dir + "/five-minutes-q4.ogg";
    if (!MakeOgg(five, 300)) return 1;
    const std::string out = dir + "/render";

    Cost bare{1e9, 1e9}, engine{1e9, 1e9};
    uint64_t bareFrames = 0, rendered = 0;
    for (int r = 0; r < rounds; ++r) {
        const std::string bareOut = out + ".bare.raw";
        const Cost b = BareTremor(five, bareOut, bareFrames);
        fs::remove(bareOut);
        if (b.cpu < 0) return std::fprintf(stderr, "bare Tremor loop failed\n"), 1;
        if (b.cpu < bare.cpu) bare = b;
        // The WavFile device keeps one file per path for the whole process: a new path per render.
        const std::string path = out + "." + std::to_string(r) + ".wav";
        const Cost e = EngineRender(five, path);
        rendered = fs::exists(path) ? (fs::file_size(path) - 44) / 4 : 0;
        fs::remove(path);
        if (e.cpu < 0) return std::fprintf(stderr, "engine render failed\n"), 1;
        if (e.cpu < engine.cpu) engine = e;
    }
    std::printf("5-minute stereo Ogg Vorbis (q4), CPU (wall), best of %d\n", rounds);
    std::printf("  bare Tremor ov_read loop:       %.3f s (%.3f s), %llu frames\n", bare.cpu, bare.wall,
                static_cast<unsigned long long>(bareFrames));
    std::printf("  engine into the WavFile device: %.3f s (%.3f s), %llu frames\n", engine.cpu, engine.wall,
                static_cast<unsigned long long>(rendered));
    if (rendered != bareFrames) std::printf("  (the frame counts differ)\n");
    std::printf("  ratio engine / bare: %.3f (goal <= 1.05)\n", engine.cpu / bare.cpu);
    return 0;
}
