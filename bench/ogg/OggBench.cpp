// Ogg Vorbis decoding speed. In one run: a 5-minute stereo Ogg Vorbis file rendered through the
// whole engine into the fast WavFile device (equaliser, effects and level metering off), against a
// bare Tremor loop over the same file (ov_open on a stdio file, ov_read into a 4 KB buffer, the
// samples written to a file). Goal: engine / bare <= 1.05.
// Each figure is the best of several runs, in process CPU time (every thread of the engine counts):
// on a shared machine wall time mostly measures the neighbours. Wall times are printed too. The
// test file is made with sox and oggenc into TUNELUME_BENCH_DIR (default /tmp/tunelume-bench-ogg).
//
// Usage: ogg_bench [rounds, default 3]
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/BenchMusic.h"
#include "bench/support/DecodeRace.h"

using tl::bench::Cost;

namespace {

bool MakeOgg(const std::string& path, int seconds) {
    return tl::bench::MakeBenchMusic(path, seconds, "oggenc -Q -q 4 -o", true);
}

// The bare loop: what decoding costs without the player around it.
Cost BareTremor(const std::string& path, const std::string& out, uint64_t& frames) {
    const tl::bench::Stopwatch watch;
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
    const Cost cost = watch.Elapsed();
    frames = bytes / (2 * static_cast<uint64_t>(channels));
    return written ? cost : Cost{};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string dir = tl::bench::BenchDir("/tmp/tunelume-bench-ogg");
    const std::string five = dir + "/five-minutes-q4.ogg";
    if (!MakeOgg(five, 300)) return 1;
    tl::bench::DecodeRace race{"5-minute stereo Ogg Vorbis (q4)", "bare Tremor ov_read loop:", "bare Tremor loop", "1.05",
                               [&](const std::string& out, uint64_t& frames) { return BareTremor(five, out, frames); },
                               [&](const std::string& wav) {
                                   return tl::bench::RenderToWav(tl::BuiltInFormats(), five, wav, std::chrono::seconds(300));
                               }};
    return tl::bench::RunDecodeRace(race, dir + "/render", rounds);
}
