#pragma once
// The RIFF/WAVE header walk: from "RIFF" to the first byte of the "data" chunk. It reads through
// a small ByteInput so the same walk runs over the engine's file reader and over bytes in memory
// (tests, fuzzing). Pure: no engine state, no device.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/FileReader.h"
#include "platform/AudioDevice.h"

namespace tl {

class ByteInput {
public:
    virtual ~ByteInput() = default;
    // True with bytesRead (fewer at the end of the data); false on a read error.
    virtual bool Read(void* dst, uint32_t count, uint32_t& bytesRead) = 0;
    // New position, or FileReader::kSeekFailed. Seeking past the end is allowed (reads give 0).
    virtual int64_t Seek(int64_t offset, FileReader::Origin origin) = 0;
    virtual int64_t Size() = 0;
};

class FileByteInput final : public ByteInput {
public:
    explicit FileByteInput(FileReader& f) : f_(f) {}
    bool Read(void* dst, uint32_t count, uint32_t& bytesRead) override { return f_.Read(dst, count, bytesRead); }
    int64_t Seek(int64_t offset, FileReader::Origin origin) override { return f_.Seek(offset, origin); }
    int64_t Size() override { return f_.Size(); }

private:
    FileReader& f_;
};

class MemoryByteInput final : public ByteInput {
public:
    explicit MemoryByteInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool Read(void* dst, uint32_t count, uint32_t& bytesRead) override;
    int64_t Seek(int64_t offset, FileReader::Origin origin) override;
    int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

private:
    std::span<const uint8_t> bytes_;
    int64_t pos_ = 0;
};

// What the walk found. The output format is what the source delivers to the device.
struct WavHeader {
    std::vector<uint8_t> fmtBody;   // the "fmt " chunk body as stored
    uint16_t tag = 0;               // format tag (WAVE_FORMAT_EXTENSIBLE resolved)
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    bool pcm = false;      // length and seeking by whole frames
    bool direct = false;   // 8- or 16-bit PCM: read straight into device buffers, no conversion
    PcmFormat out;         // 8 or 16 bits, channels and rate of the source
    // IMA and MS ADPCM name their frames per block; a seek then lands exactly on a block.
    uint16_t samplesPerBlock = 0;
    uint32_t factSamples = 0;
    uint32_t dataSize = 0;
    int64_t dataStart = 0;
    int64_t totalSamples = 0;
    int32_t kbps = 0;

    uint32_t PcmFrameBytes() const { return static_cast<uint32_t>(bits) * channels / 8; }
};

// Walks the header; on success the input stands at the data start. False refuses the file.
bool ParseWavHeader(ByteInput& in, WavHeader& out);

// The playability probe: "RIFF", "WAVE", the chunks up to "fmt " and a format we can convert.
bool ProbeWavFormat(ByteInput& in);

// The WAV probe of IsPlayableFile, with a private reader.
bool IsWavFile(const std::u16string& path);

}  // namespace tl
