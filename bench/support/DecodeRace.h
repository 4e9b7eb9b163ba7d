#pragma once
// A decoder through the whole engine against a bare loop over the same file: the engine renders
// into the fast WavFile device (effects and level metering off), the bare loop writes its samples
// to a file, and the best of several rounds of each is printed with their ratio.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bench/support/BenchTiming.h"
#include "platform/Text.h"
#include "platform/WavFileDevice.h"
#include "sources/Formats.h"

namespace tl::bench {

// The file at `path` rendered into a WAV file at `wav`. setup, when given, prepares the engine
// before the file opens; false from it fails the render.
inline Cost RenderToWav(const FormatTable& formats, const std::string& path, const std::string& wav,
                        std::chrono::seconds limit, const std::function<bool(PlayerEngine&)>& setup = {}) {
    QueueMessageSink sink;
    PlayerEngine engine(formats, [wav] { return std::make_unique<WavFileDevice>(wav, true); });
    engine.SetNotifyWindow(&sink);
    engine.SetLevelMetering(false);
    if (setup && !setup(engine)) return {};
    const Stopwatch watch;
    if (!engine.OpenFile(PathFromNative(path)) || !PlayToEnd(engine, sink, limit)) return {};
    const Cost cost = watch.Elapsed();
    engine.Close();
    return cost;
}

struct DecodeRace {
    const char* title;       // what was decoded: "5-minute stereo Ogg Vorbis (q4)"
    const char* bareLabel;   // the bare loop's line: "bare Tremor ov_read loop:"
    const char* bareName;    // the bare loop in a failure notice
    const char* goal;        // the highest ratio engine / bare that meets the goal
    // The bare loop writing its samples to `out`; sets the frames it decoded.
    std::function<Cost(const std::string& out, uint64_t& frames)> bare;
    // The engine rendering the same file into a WAV file at `wav`.
    std::function<Cost(const std::string& wav)> engine;
};

// Each side's figures from its round of least CPU time. out: the stem of the output files, a new
// one per render (the WavFile device keeps one file per path for the whole process). Returns the
// program's exit status.
inline int RunDecodeRace(const DecodeRace& race, const std::string& out, int rounds) {
    namespace fs = std::filesystem;
    Cost bare{1e9, 1e9}, engine{1e9, 1e9};
    uint64_t bareFrames = 0, rendered = 0;
    for (int r = 0; r < rounds; ++r) {
        const std::string bareOut = out + ".bare.raw";
        const Cost b = race.bare(bareOut, bareFrames);
        fs::remove(bareOut);
        if (b.cpu < 0) return std::fprintf(stderr, "%s failed\n", race.bareName), 1;
        if (b.cpu < bare.cpu) bare = b;
        const std::string path = out + "." + std::to_string(r) + ".wav";
        const Cost e = race.engine(path);
        rendered = fs::exists(path) ? (fs::file_size(path) - 44) / 4 : 0;
        fs::remove(path);
        if (e.cpu < 0) return std::fprintf(stderr, "engine render failed\n"), 1;
        if (e.cpu < engine.cpu) engine = e;
    }
    std::printf("%s, CPU (wall), best of %d\n", race.title, rounds);
    std::printf("  %-31s %.3f s (%.3f s), %llu frames\n", race.bareLabel, bare.cpu, bare.wall,
                static_cast<unsigned long long>(bareFrames));
    std::printf("  engine into the WavFile device: %.3f s (%.3f s), %llu frames\n", engine.cpu, engine.wall,
                static_cast<unsigned long long>(rendered));
    if (rendered != bareFrames) std::printf("  (the frame counts differ)\n");
    std::printf("  ratio engine / bare: %.3f (goal <= %s)\n", engine.cpu / bare.cpu, race.goal);
    return 0;
}

}  // namespace tl::bench
