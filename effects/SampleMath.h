#pragma once
// Little helpers shared by the buffer effects. Device buffers carry no alignment promise, so 16-bit
// samples are read and written byte by byte (the compiler folds this into plain loads on x86/ARM).
#include <cstdint>

namespace tl::fx {

inline int32_t Load16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

inline void Store16(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
    p[0] = static_cast<uint8_t>(u & 0xFF);
    p[1] = static_cast<uint8_t>(u >> 8);
}

template <typename T>
inline T Clamp16(T v) {
    return v < -32768 ? T(-32768) : (v > 32767 ? T(32767) : v);
}

template <typename T>
inline T Clamp8(T v) {
    return v < 0 ? T(0) : (v > 255 ? T(255) : v);
}

}  // namespace tl::fx
