#pragma once
// The four-byte MPEG audio frame header: validity, the quick byte-level sync test used while
// scanning, and parsing into the seven StreamFormat fields. Pure functions, any thread.
#include <cstdint>

#include "engine/Types.h"

namespace tl {

// kbit/s; row = version * 3 + layer - 4 (MPEG-1 Layers I-III, MPEG-2, MPEG-2.5); indexes 0 and 15
// hold 0.
extern const int16_t kMpegBitRates[9][16];
// Hz; [version - 1][index], index 3 is invalid.
extern const int32_t kMpegSampleRates[3][3];

// Sync, layer, bit-rate and sample-rate fields all usable (free format is not accepted).
bool IsValidHeader(uint32_t h);
// Exactly the byte patterns IsValidHeader accepts, from the first three bytes.
bool IsFrameSync(const uint8_t* b);
// Fills out from four bytes; false (out unchanged) for an invalid header.
bool ParseHeader(const uint8_t* bytes, StreamFormat& out);

// Version (1, 2, 3 = MPEG-2.5) and layer (1..3) from the second header byte.
inline int HeaderVersion(uint8_t second) {
    if (second & 0x10) return (second & 0x08) ? 1 : 2;
    return 3;
}
inline int HeaderLayer(uint8_t second) { return 4 - ((second >> 1) & 3); }

inline bool SameStream(const StreamFormat& a, const StreamFormat& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

}  // namespace tl
