#pragma once
// The software output volume: 16 bits per channel (low word left, high word right), 0xFFFF is
// unity and leaves samples untouched. Devices apply it on their way to the system, on a copy, so
// the caller's buffer (whose levels are measured after completion) keeps its samples.
#include <cstdint>

namespace tl {

constexpr uint32_t kUnityVolume = 0xFFFFFFFFu;

// Copies bytes from src to dst scaled by the volume. 8-bit samples are unsigned, 16-bit signed
// little-endian. Mono takes the left word; for more channels even ones take left, odd ones right.
void ApplyVolume(const uint8_t* src, uint8_t* dst, uint32_t bytes, int channels, int bits, uint32_t volume);

}  // namespace tl
