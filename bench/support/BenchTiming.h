#pragma once
// How the benchmarks measure: process CPU time (user + system, every thread of the engine counts),
// since on a machine shared with other builds wall time mostly measures the neighbours; wall time
// is kept beside it for the printout. And the wait for an engine playing a file to its end.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/PlayerEngine.h"
#include "platform/MessageSink.h"

namespace tl::bench {

inline double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A negative cost is a failed run.
struct Cost {
    double cpu = -1;
    double wall = -1;
};

// Each figure at its lowest over the runs (a fresh best starts at {1e9, 1e9}).
inline void KeepLowest(Cost& best, const Cost& c) {
    best.cpu = std::min(best.cpu, c.cpu);
    best.wall = std::min(best.wall, c.wall);
}

// Started when made; Elapsed is the cost since.
class Stopwatch {
public:
    Cost Elapsed() const {
        return {CpuSeconds() - cpu0_, std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0_).count()};
    }

private:
    std::chrono::steady_clock::time_point wall0_ = std::chrono::steady_clock::now();
    double cpu0_ = CpuSeconds();
};

// The folder a benchmark keeps its files in between runs: TUNELUME_BENCH_DIR, else `fallback`.
inline std::string BenchDir(const char* fallback) {
    const char* d = std::getenv("TUNELUME_BENCH_DIR");
    const std::string dir = d && *d ? d : fallback;
    std::filesystem::create_directories(dir);
    return dir;
}

// Plays the open engine's file to its end. False when it does not start, does not stop within
// `limit`, or stops on an error.
inline bool PlayToEnd(PlayerEngine& engine, QueueMessageSink& sink, std::chrono::seconds limit) {
    if (!engine.Play()) return false;
    for (;;) {
        auto m = sink.Take(limit);
        if (!m) return false;
        if (m->id == WM_PLAYER_STATE && m->wParam == kStopped) return m->lParam == 0;
    }
}

}  // namespace tl::bench
