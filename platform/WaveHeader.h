#pragma once
// The wave buffer header passed between the engine's parts, the audio devices and across the
// plug-in interface, so its layout is fixed. bytesRecorded carries the valid length.
#include <cstdint>

namespace tl {

struct WaveHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;
    uint32_t bytesRecorded = 0;
    uintptr_t user = 0;
    uint32_t flags = 0;
    uint32_t loops = 0;
    WaveHeader* next = nullptr;
    uintptr_t reserved = 0;
};

}  // namespace tl
