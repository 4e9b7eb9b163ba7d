/*
 * Builds WAV files from small pieces appended to a byte vector, and takes them apart again. PcmWav
 * nests the format and data chunks inside Riff; ParseWav walks the chunks the other way. The file
 * functions only wrap these with whole-file reads and writes, so most checks work in memory.
 */
#include "tests/support/Wav.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tl::test {

Bytes ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

// Low byte first whatever the machine's order: 0x1234 becomes 34 12.
void PutU16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

// Writes `size` unchecked against the body, which lets a test claim more or fewer bytes than
// follow.
void PutChunkWithSize(Bytes& b, const char* id, uint32_t size, const Bytes& body) {
    PutId(b, id);
    PutU32(b, size);
    b.insert(b.end(), body.begin(), body.end());
}

void PutChunk(Bytes& b, const char* id, const Bytes& body) {
    PutChunkWithSize(b, id, static_cast<uint32_t>(body.size()), body);
}

Bytes PcmFmt(int channels, int rate, int bits) {
    Bytes f;
    PutU16(f, 1);
    PutU16(f, static_cast<uint16_t>(channels));
    PutU32(f, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 44100 Hz, 2 channels and 16 bits give 176400 and 4.
    PutU32(f, static_cast<uint32_t>(rate * channels * bits / 8));
    PutU16(f, static_cast<uint16_t>(channels * bits / 8));
    PutU16(f, static_cast<uint16_t>(bits));
    return f;
}

Bytes Riff(const Bytes& chunks) {
    Bytes b;
    PutId(b, "RIFF");
    // The size counts "WAVE" and the chunks but not its own 8-byte header: a PcmWav file without
    // samples is 44 bytes long and says 36.
    PutU32(b, static_cast<uint32_t>(chunks.size() + 4));
    PutId(b, "WAVE");
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

Bytes PcmWav(int channels, int rate, int bits, const Bytes& data) {
    Bytes c;
    PutChunk(c, "fmt ", PcmFmt(channels, rate, bits));
    PutChunk(c, "data", data);
    return Riff(c);
}

// Returns at the first data chunk, so a format chunk after it is not seen. Without a data chunk
// `ok` stays false, even if the format fields were filled.
WavFile ParseWav(const Bytes& b) {
    WavFile w;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return w;
    w.riffSizeMatches = Le32(b.data() + 4) + 8 == b.size();
    size_t pos = 12;
    bool haveFmt = false;
    while (pos + 8 <= b.size()) {
        const uint32_t size = Le32(b.data() + pos + 4);
        const uint8_t* body = b.data() + pos + 8;
        const size_t avail = b.size() - pos - 8;
        // A format chunk that is too short or runs past the end is skipped like an unknown one.
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && size >= 16 && size <= avail) {
            w.fmtBody.assign(body, body + size);
            w.tag = Le16(body);
            w.channels = Le16(body + 2);
            w.rate = static_cast<int>(Le32(body + 4));
            w.blockAlign = Le16(body + 12);
            w.bits = Le16(body + 14);
            haveFmt = true;
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            // A data chunk claiming 1000 bytes with 200 left yields 200 and can still be ok.
            w.data.assign(body, body + std::min<size_t>(size, avail));
            w.ok = haveFmt;
            return w;
        }
        // Chunks start at even offsets, so an odd size has a pad byte: size 5 advances by 14. The
        // widened size keeps a huge claim from wrapping in 32 bits.
        pos += 8 + static_cast<size_t>(size) + (size & 1);
    }
    return w;
}

WavFile ReadWav(const std::string& path) { return ParseWav(ReadBytes(path)); }

// The tag, blockAlign and fmtBody of `w` are not used; PcmFmt derives them anew.
bool WriteWav(const std::string& path, const WavFile& w) {
    return WriteBytes(path, PcmWav(w.channels, w.rate, w.bits, w.data));
}

}  // namespace tl::test
