/*
 * Builds a whole WAV file in memory, low byte first, and writes it in one go; reads one back by
 * walking its chunks. Both directions carry the audio as WavData, whose data holds the raw sample
 * bytes without conversion. The reader needs the fmt chunk ahead of the data chunk and stops at
 * the first data chunk it meets.
 */
#pragma once
// Minimal WAV writing and reading for the render tests: a PCM fmt chunk and a data chunk.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace tl::test {

struct WavData {
    int channels = 0, sampleRate = 0, bits = 0;
    std::vector<uint8_t> data;
};

inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Reads low byte first and checks no bounds, so the caller must have four bytes at p. The top byte
// is widened to unsigned before the shift, since 0x80 or more would not fit a signed int there.
inline uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline bool WriteWav(const std::string& path, const WavData& w) {
    std::vector<uint8_t> b;
    // Bytes per frame: 2 channels of 16 bits give 4, and at 44100 frames a second the byte rate
    // below becomes 176400.
    const uint32_t blockAlign = static_cast<uint32_t>(w.channels * w.bits / 8);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8
    // for the data header make 36, plus the samples.
    Put32(b, static_cast<uint32_t>(36 + w.data.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    // Format tag 1 means uncompressed PCM.
    Put16(b, 1);
    Put16(b, static_cast<uint16_t>(w.channels));
    Put32(b, static_cast<uint32_t>(w.sampleRate));
    Put32(b, static_cast<uint32_t>(w.sampleRate) * blockAlign);
    Put16(b, static_cast<uint16_t>(blockAlign));
    Put16(b, static_cast<uint16_t>(w.bits));
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, static_cast<uint32_t>(w.data.size()));
    b.insert(b.end(), w.data.begin(), w.data.end());
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(f);
}

inline std::optional<WavData> ReadWav(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    WavData w;
    bool haveFmt = false;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint32_t size = Get32(b.data() + pos + 4);
        const uint8_t* body = b.data() + pos + 8;
        const size_t avail = b.size() - pos - 8;
        // The 16 bytes must be both declared and present before the fields are read. A shorter fmt
        // chunk is passed over like an unknown one.
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && size >= 16 && avail >= 16) {
            w.channels = Get16(body + 2);
            w.sampleRate = static_cast<int>(Get32(body + 4));
            w.bits = Get16(body + 14);
            haveFmt = true;
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            // A declared size past the end of the file is cut to what is there: 1000 declared with
            // 600 left gives 600 bytes.
            w.data.assign(body, body + std::min<size_t>(size, avail));
            return haveFmt ? std::optional<WavData>(w) : std::nullopt;
        }
        pos += 8 + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace tl::test
