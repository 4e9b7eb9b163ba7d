#include "sources/other/WavHeader.h"

#include <algorithm>
#include <cstring>

#include "platform/WaveCodec.h"

namespace tl {

namespace {

constexpr uint32_t Id(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}
constexpr uint32_t kRiff = Id("RIFF");
constexpr uint32_t kWave = Id("WAVE");
constexpr uint32_t kFmt = Id("fmt ");
constexpr uint32_t kFact = Id("fact");
constexpr uint32_t kData = Id("data");

constexpr uint16_t kMaxBlockAlign = 4096;
// A format record is 18 bytes plus at most 64 KB of codec data; anything larger is not one.
constexpr uint32_t kMaxFmtBytes = 18 + 65535 + 64;
// The pipeline knows mono and stereo; rates beyond this make the ring and effect sizes absurd.
constexpr uint32_t kMaxSampleRate = 768000;

bool ReadExact(ByteInput& in, void* dst, uint32_t n) {
    uint32_t got = 0;
    return in.Read(dst, n, got) && got == n;
}

bool ReadU32(ByteInput& in, uint32_t& v) {
    uint8_t b[4];
    if (!ReadExact(in, b, 4)) return false;
    v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
        static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
}

// From "RIFF" to the body of the "fmt " chunk; chunks before it are skipped by their sizes, with
// no padding byte after an odd size.
bool WalkToFmt(ByteInput& in, std::vector<uint8_t>& body) {
    if (in.Seek(0, FileReader::kBegin) != 0) return false;
    uint32_t id = 0, size = 0;
    if (!ReadU32(in, id) || id != kRiff) return false;
    if (in.Seek(4, FileReader::kCurrent) == FileReader::kSeekFailed) return false;
    if (!ReadU32(in, id) || id != kWave) return false;
    if (!ReadU32(in, id)) return false;
    while (id != kFmt) {
        if (!ReadU32(in, size)) return false;
        if (in.Seek(size, FileReader::kCurrent) == FileReader::kSeekFailed) return false;
        if (!ReadU32(in, id)) return false;
    }
    if (!ReadU32(in, size)) return false;
    const int64_t pos = in.Seek(0, FileReader::kCurrent);
    if (pos == FileReader::kSeekFailed) return false;
    // A body longer than the file cannot be read whole; refuse before allocating for it.
    if (size > kMaxFmtBytes || static_cast<int64_t>(size) > in.Size() - pos) return false;
    body.resize(size);
    return size == 0 ? false : ReadExact(in, body.data(), size);
}

// The format fields, the checks that keep the length and seek arithmetic sound, and the PCM
// format the source delivers.
bool ReadFormat(WavHeader& h) {
    WaveFormat wf;
    if (!WaveFormat::Parse(h.fmtBody, wf)) return false;
    if (wf.blockAlign > kMaxBlockAlign) return false;
    h.tag = wf.EffectiveTag();
    h.channels = wf.channels;
    h.sampleRate = wf.sampleRate;
    h.avgBytesPerSec = wf.avgBytesPerSec;
    h.blockAlign = wf.blockAlign;
    h.bits = wf.bits;
    if (h.channels < 1 || h.channels > 2) return false;
    if (h.sampleRate == 0 || h.sampleRate > kMaxSampleRate) return false;

    h.pcm = h.tag == 1;
    if (h.pcm) {
        if (h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) return false;
        h.direct = h.bits <= 16;
        // Wider PCM goes through the codec in whole frames.
        if (!h.direct && h.blockAlign != h.PcmFrameBytes()) return false;
    } else {
        h.direct = false;
        if (h.blockAlign == 0) return false;
        if ((h.tag == 0x0002 || h.tag == 0x0011) && h.fmtBody.size() >= 20)
            h.samplesPerBlock = static_cast<uint16_t>(h.fmtBody[18] | h.fmtBody[19] << 8);
    }

    PcmFormat suggested;
    if (!WaveCodec::SuggestPcm(h.fmtBody, suggested)) return false;
    if (h.direct) {
        h.out = PcmFormat{h.channels, static_cast<int>(h.sampleRate), h.bits};
    } else {
        if (suggested.channels != h.channels || suggested.sampleRate != static_cast<int>(h.sampleRate) ||
            (suggested.bits != 8 && suggested.bits != 16))
            return false;
        h.out = suggested;
    }
    return true;
}

// Moves the little-endian window one byte at a time (each new byte enters at the top) until it
// reads "data"; the input then stands right after it. Reads in blocks, seeks back to the match.
bool FindData(ByteInput& in, uint32_t window) {
    uint8_t buf[4096];
    while (window != kData) {
        uint32_t got = 0;
        if (!in.Read(buf, sizeof buf, got) || got == 0) return false;
        for (uint32_t i = 0; i < got; ++i) {
            window = (window >> 8) | static_cast<uint32_t>(buf[i]) << 24;
            if (window == kData) {
                const int64_t back = static_cast<int64_t>(got - i - 1);
                return back == 0 || in.Seek(-back, FileReader::kCurrent) != FileReader::kSeekFailed;
            }
        }
    }
    return true;
}

}  // namespace

bool MemoryByteInput::Read(void* dst, uint32_t count, uint32_t& bytesRead) {
    bytesRead = 0;
    const auto size = static_cast<int64_t>(bytes_.size());
    if (pos_ >= size) return true;
    bytesRead = static_cast<uint32_t>(std::min<int64_t>(count, size - pos_));
    std::memcpy(dst, bytes_.data() + pos_, bytesRead);
    pos_ += bytesRead;
    return true;
}

int64_t MemoryByteInput::Seek(int64_t offset, FileReader::Origin origin) {
    const int64_t base = origin == FileReader::kBegin ? 0 : origin == FileReader::kCurrent ? pos_ : Size();
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
        return FileReader::kSeekFailed;
    pos_ = base + offset;
    return pos_;
}

bool ParseWavHeader(ByteInput& in, WavHeader& out) {
    WavHeader h;
    if (!WalkToFmt(in, h.fmtBody) || !ReadFormat(h)) return false;

    uint32_t id = 0;
    if (!ReadU32(in, id)) return false;
    if (id == kFact) {
        uint32_t size = 0;
        if (!ReadU32(in, size) || size != 4) return false;
        if (!ReadU32(in, h.factSamples)) return false;
        if (!ReadU32(in, id)) return false;
    }
    // Chunks after "fmt " are passed over by searching for "data", not by their sizes; an empty
    // "data" chunk sends the search on.
    if (!FindData(in, id)) return false;
    if (!ReadU32(in, h.dataSize)) return false;
    while (h.dataSize == 0) {
        if (!FindData(in, 0) || !ReadU32(in, h.dataSize)) return false;
    }

    h.dataStart = in.Seek(0, FileReader::kCurrent);
    if (h.dataStart == FileReader::kSeekFailed) return false;
    const int64_t present = in.Size() - h.dataStart;
    if (present >= 0 && present <= INT64_C(0xFFFFFFFF) && present < static_cast<int64_t>(h.dataSize))
        h.dataSize = static_cast<uint32_t>(present);

    if (h.pcm) {
        h.totalSamples = h.dataSize / h.PcmFrameBytes();
    } else if (h.factSamples != 0) {
        h.totalSamples = h.factSamples;
    } else {
        if (h.avgBytesPerSec == 0) return false;
        h.totalSamples = static_cast<int64_t>(h.dataSize / h.avgBytesPerSec) * h.sampleRate;
    }
    h.kbps = static_cast<int32_t>(static_cast<uint64_t>(h.avgBytesPerSec) * 8 / 1000);
    out = std::move(h);
    return true;
}

bool ProbeWavFormat(ByteInput& in) {
    WavHeader h;
    return WalkToFmt(in, h.fmtBody) && ReadFormat(h);
}

bool IsWavFile(const std::u16string& path) {
    FileReader f;
    if (!f.Open(path)) return false;
    FileByteInput in(f);
    return ProbeWavFormat(in);
}

}  // namespace tl
