#include "sources/mpeg/MpegHeader.h"

namespace tl {

const int16_t kMpegBitRates[9][16] = {
    // MPEG-1
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    // MPEG-2
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    // MPEG-2.5 uses the MPEG-2 rows
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

const int32_t kMpegSampleRates[3][3] = {
    {44100, 48000, 32000},
    {22050, 24000, 16000},
    {11025, 12000, 8000},
};

bool IsValidHeader(uint32_t h) {
    return (h & 0xFFE00000u) == 0xFFE00000u && ((h >> 17) & 3) != 0 && ((h >> 12) & 15) != 15 &&
           ((h >> 12) & 15) != 0 && ((h >> 10) & 3) != 3;
}

bool IsFrameSync(const uint8_t* b) {
    return b[0] == 0xFF && b[1] >= 0xE0 && (b[1] & 0x06) != 0 && b[2] < 0xF0 && (b[2] & 0x0C) != 0x0C &&
           b[2] > 0x0F;
}

bool ParseHeader(const uint8_t* bytes, StreamFormat& out) {
    const uint32_t h = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    if (!IsValidHeader(h)) return false;
    const int version = HeaderVersion(bytes[1]);
    const int layer = HeaderLayer(bytes[1]);
    const int bitRate = kMpegBitRates[version * 3 + layer - 4][(h >> 12) & 15];
    const int sampleRate = kMpegSampleRates[version - 1][(h >> 10) & 3];
    if (bitRate == 0 || sampleRate == 0) return false;
    const int padding = (h >> 9) & 1;
    const int channels = ((h >> 6) & 3) == 3 ? 1 : 2;

    int length;
    int samples;
    if (layer == 1) {
        length = (12000 * bitRate / sampleRate + padding) * 4;
        samples = 384;
    } else if (layer == 2 || version == 1) {
        length = 144000 * bitRate / sampleRate + padding;
        samples = 1152;
    } else {
        length = 72000 * bitRate / sampleRate + padding;
        samples = 576;
    }
    out.version = version;
    out.layer = layer;
    out.channels = channels;
    out.sampleRate = sampleRate;
    out.kbps = bitRate;
    out.frameBytes = length;
    out.samplesPerFrame = samples;
    return true;
}

}  // namespace tl
