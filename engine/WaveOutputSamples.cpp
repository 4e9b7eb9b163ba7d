// The sample arithmetic of the output: ring sizing, fade-in, level measurement, the preamp gain
// and the silence rule of the engine's trimming. Integer fixed point throughout.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/WaveOutputImpl.h"

namespace tl {

namespace {

// Sizes the ring and works directly on interleaved little-endian 16-bit or unsigned 8-bit samples,
// whose silence is 128. BufferSizeFor gives the slot size from which RingCountFor derives the
// number of slots. ArmFade sets up a linear ramp that ApplyFade carries on from one buffer to the
// next, so both need the device lock and the open format. The remaining functions are static and
// keep no state between calls.
inline int16_t Load16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// Keeps only the low 16 bits, so callers must bring the value into range first; -2 is stored as FE
// FF.
inline void Store16(uint8_t* p, int v) {
    const uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u & 0xFF);
    p[1] = static_cast<uint8_t>(u >> 8);
}

}  // namespace

// 44100 Hz 16-bit stereo doubles 1024 four times, to 16384; 8000 Hz 8-bit mono stays at 1024.
uint32_t WaveOutput::BufferSizeFor(int channels, int sampleRate, int bits) {
    uint32_t size = 1024;
    if (sampleRate > 11025) size *= 2;
    if (sampleRate > 22050) size *= 2;
    if (channels > 1) size *= 2;
    if (bits > 8) size *= 2;
    return size;
}

int WaveOutput::RingCountFor(int channels, int sampleRate, int bits, int bufferMs) {
    const uint64_t avgBytes = static_cast<uint64_t>(channels) * static_cast<uint64_t>(sampleRate) *
                              static_cast<uint64_t>(bits) / 8;
    const uint64_t size = BufferSizeFor(channels, sampleRate, bits);
    const uint64_t ms = bufferMs > 0 ? static_cast<uint64_t>(bufferMs) : 0;
    // For 44100 Hz 16-bit stereo and 500 ms, 176400 * 500 / 16384 is 5383, and 5383 / 1000 + 1
    // gives 6 buffers. The clamp keeps at least two, so one can be filled while another plays.
    const uint64_t count = (avgBytes * ms / size) / 1000 + 1;
    return static_cast<int>(std::clamp<uint64_t>(count, 2, 100000));
}

void WaveOutput::Impl::ArmFade() {
    const int h = format.sampleRate * 750 / 1000;
    if (h <= 0) {
        fadeRemaining = 0;
        return;
    }
    // Rounds the step up so that the ramp reaches full gain within h frames: at 44100 Hz h is
    // 33075 and the step is 2, which passes 65535 after 32768 frames.
    fadeStep = 1 - static_cast<int>(std::trunc(-65536.0 / h));
    fadeGain = 0;
    fadeRemaining = h;
}

void WaveOutput::Impl::ApplyFade(uint8_t* data, uint32_t bytes) {
    if (fadeRemaining <= 0) return;
    const int channels = format.channels;
    const int width = format.bits / 8;
    const uint32_t frame = static_cast<uint32_t>(channels * width);
    if (frame == 0) return;
    const uint32_t frames = bytes / frame;
    uint8_t* p = data;
    for (uint32_t f = 0; f < frames && fadeRemaining > 0; ++f) {
        // One gain serves all channels of a frame, so the balance between them holds. 65536 would
        // be unity: at 32768 a sample of 10000 becomes 5000.
        const int64_t gain = fadeGain;
        if (width == 2) {
            for (int c = 0; c < channels; ++c, p += 2) Store16(p, static_cast<int>((Load16(p) * gain) >> 16));
        } else {
            for (int c = 0; c < channels; ++c, ++p)
                *p = static_cast<uint8_t>(((static_cast<int>(*p) - 128) * gain >> 16) + 128);
        }
        fadeGain += fadeStep;
        --fadeRemaining;
        // Full level is reached, so the rest of this buffer and later ones stay untouched.
        if (fadeGain > 65535) fadeRemaining = 0;
    }
}

void WaveOutput::MeasureLevels(const uint8_t* data, uint32_t bytes, int channels, int bits, int& left, int& right) {
    left = right = 0;
    if (!data || channels < 1) return;
    if (bits == 8) {
        int peak[2] = {128, 128};
        for (uint32_t i = 0; i < bytes; ++i) {
            const int c = channels == 1 ? 0 : static_cast<int>(i % static_cast<uint32_t>(channels));
            // Only values above the midpoint raise the peak, and channels past the second are
            // ignored. A peak of 255 gives 127 * 100 / 127, or 100.
            if (c < 2) peak[c] = std::max(peak[c], static_cast<int>(data[i]));
        }
        left = (peak[0] - 128) * 100 / 127;
        right = channels == 1 ? left : (peak[1] - 128) * 100 / 127;
        return;
    }
    int peak[2] = {0, 0};
    const uint32_t samples = bytes / 2;
    for (uint32_t i = 0; i < samples; ++i) {
        const int c = channels == 1 ? 0 : static_cast<int>(i % static_cast<uint32_t>(channels));
        if (c < 2) peak[c] = std::max(peak[c], static_cast<int>(Load16(data + 2 * i)));
    }
    left = peak[0] * 100 / 32767;
    right = channels == 1 ? left : peak[1] * 100 / 32767;
}

void WaveOutput::ApplyGain(uint8_t* data, uint32_t bytes, int bits, int gain256) {
    // 256 is unity, so the data can stay as it is.
    if (gain256 == 256 || !data) return;
    if (bits == 8) {
        for (uint32_t i = 0; i < bytes; ++i) {
            const int16_t v = static_cast<int16_t>((gain256 * (static_cast<int>(data[i]) - 128)) >> 8);
            data[i] = static_cast<uint8_t>(std::clamp(v + 128, 0, 255));
        }
        return;
    }
    const uint32_t samples = bytes / 2;
    for (uint32_t i = 0; i < samples; ++i) {
        const int64_t v = (static_cast<int64_t>(gain256) * Load16(data + 2 * i)) >> 8;
        // Clips instead of wrapping: at gain 384, 30000 becomes 45000 and is stored as 32767.
        Store16(data + 2 * i, static_cast<int>(std::clamp<int64_t>(v, -32768, 32767)));
    }
}

// Counts whole silent frames from one end and stops at the first frame with sound in any channel.
// Three silent frames of 16-bit stereo return 12 bytes; an incomplete frame at the end of the data
// is left out.
uint32_t WaveOutput::SilentBytes(bool fromEnd, const uint8_t* data, uint32_t bytes, int channels, int bits) {
    const int width = bits / 8;
    const uint32_t frame = static_cast<uint32_t>(channels * width);
    if (!data || frame == 0 || channels < 1) return 0;
    const uint32_t frames = bytes / frame;
    auto silent = [&](uint32_t f) {
        const uint8_t* p = data + static_cast<size_t>(f) * frame;
        for (int c = 0; c < channels; ++c) {
            if (width == 2) {
                const int s = Load16(p + 2 * c);
                // 16-bit samples may stray up to 16 either side of zero and still count as silent,
                // while 8-bit ones must be exactly 128.
                if (s < -16 || s > 16) return false;
            } else if (p[c] != 128) {
                return false;
            }
        }
        return true;
    };
    uint32_t count = 0;
    while (count < frames && silent(fromEnd ? frames - 1 - count : count)) ++count;
    return count * static_cast<uint32_t>(channels) * static_cast<uint32_t>(width);
}

}  // namespace tl
