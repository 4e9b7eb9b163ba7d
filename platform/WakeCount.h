#pragma once
// A process-wide count of the times a long-lived playback thread came out of a wait. Cheap enough
// to keep in release builds; it lets a test check that an idle player really sleeps.
#include <atomic>
#include <cstdint>

namespace tl {

inline std::atomic<uint64_t>& ThreadWakes() {
    static std::atomic<uint64_t> wakes{0};
    return wakes;
}

inline void CountThreadWake() { ThreadWakes().fetch_add(1, std::memory_order_relaxed); }

}  // namespace tl
