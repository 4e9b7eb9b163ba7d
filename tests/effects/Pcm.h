/*
 * Turns int16_t samples into the little-endian bytes that an effect's Process changes in place,
 * and back again. RunThrough does this in one call and RunInChunks in several, so a test can
 * compare the two; Sine makes input and PeakAbs measures output.
 */
#pragma once
// Little-endian PCM buffers for the effect tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tl::test {

inline std::vector<uint8_t> ToBytes(const std::vector<int16_t>& s) {
    std::vector<uint8_t> b(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) {
        // Going through uint16_t keeps the bit pattern and makes the shift unsigned: -2 is 0xFFFE
        // and is stored as FE FF.
        const auto u = static_cast<uint16_t>(s[i]);
        b[2 * i] = static_cast<uint8_t>(u & 0xFF);
        b[2 * i + 1] = static_cast<uint8_t>(u >> 8);
    }
    return b;
}

inline std::vector<int16_t> ToSamples(const std::vector<uint8_t>& b) {
    // An odd last byte is dropped.
    std::vector<int16_t> s(b.size() / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(static_cast<uint16_t>(b[2 * i] | (b[2 * i + 1] << 8)));
    return s;
}

// One 16-bit buffer through an effect.
template <typename Effect>
std::vector<int16_t> RunThrough(Effect& fx, const std::vector<int16_t>& in) {
    auto buf = ToBytes(in);
    fx.Process(16, buf.data(), static_cast<uint32_t>(buf.size()));
    return ToSamples(buf);
}

// 16-bit samples through an effect in pieces: `chunk` bytes first, then next(previous size).
template <typename Effect, typename Next>
std::vector<int16_t> RunInChunks(Effect& fx, const std::vector<int16_t>& in, size_t chunk, Next next) {
    auto buf = ToBytes(in);
    size_t pos = 0;
    while (pos < buf.size()) {
        const size_t n = std::min(chunk, buf.size() - pos);
        fx.Process(16, buf.data() + pos, static_cast<uint32_t>(n));
        pos += n;
        // next receives the planned size, not the shortened last piece. It must return an even
        // number above zero: 0 would never end the loop, and an odd one would split a sample.
        chunk = next(chunk);
    }
    return ToSamples(buf);
}

// Interleaved sine on one channel of `channels`, the others silent.
inline std::vector<int16_t> Sine(double hz, double amplitude, int rate, int frames, int channels = 1,
                                 int channel = 0) {
    std::vector<int16_t> s(static_cast<size_t>(frames) * channels, 0);
    for (int i = 0; i < frames; ++i)
        s[static_cast<size_t>(i) * channels + channel] =
            static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * hz * i / rate)));
    return s;
}

// from and to count frames, with to excluded. Widening to int first lets -32768 give 32768; an
// empty range gives 0.
inline int PeakAbs(const std::vector<int16_t>& s, size_t from, size_t to, int channels = 1, int channel = 0) {
    int peak = 0;
    for (size_t i = from * channels + channel; i < to * channels; i += channels)
        peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

}  // namespace tl::test
