#pragma once
// WAV files for the tests: building them byte by byte (including broken ones on purpose),
// writing and reading them, and parsing what the WavFile device recorded.
#include <cstdint>
#include <string>
#include <vector>

namespace tl::test {

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::string& path);   // empty when the file cannot be read
bool WriteBytes(const std::string& path, const Bytes& bytes);

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void PutU16(Bytes& b, uint16_t v);
void PutU32(Bytes& b, uint32_t v);
void PutId(Bytes& b, const char* id);
// A chunk: id, size (given, or the body's length), body.
void PutChunk(Bytes& b, const char* id, const Bytes& body);
void PutChunkWithSize(Bytes& b, const char* id, uint32_t size, const Bytes& body);

// The 16-byte PCM format body (tag 1).
Bytes PcmFmt(int channels, int rate, int bits);
// RIFF + WAVE + the given chunk bytes (riff size patched).
Bytes Riff(const Bytes& chunks);
// A plain RIFF/WAVE file: "fmt " then "data".
Bytes PcmWav(int channels, int rate, int bits, const Bytes& data);

// A WAV file's format and data. ok: a RIFF/WAVE file with a whole fmt chunk (16 bytes or more)
// before its data chunk; data is cut to what the file holds.
struct WavFile {
    bool ok = false;
    int tag = 0, channels = 0, rate = 0, bits = 0, blockAlign = 0;
    bool riffSizeMatches = false;   // the RIFF size matches the file's length
    Bytes fmtBody;
    Bytes data;
};

WavFile ParseWav(const Bytes& file);
WavFile ReadWav(const std::string& path);
// Writes channels, rate, bits and data as a plain PCM file.
bool WriteWav(const std::string& path, const WavFile& w);

}  // namespace tl::test
