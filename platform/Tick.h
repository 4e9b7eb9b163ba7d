#pragma once
#include <chrono>
#include <cstdint>
#include <thread>

namespace tl {

// Milliseconds of a monotonic clock; wraps like the handheld's tick count.
inline uint32_t TickCount() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

inline void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace tl
