#pragma once
// RIFF/WAVE files. 8- and 16-bit PCM is read straight into the device buffers in its own format;
// every other format (compressed, float, wider PCM) is converted to PCM through WaveCodec.
//
// Threads (engine/Source.h): Run reads the file only inside the client's input lock and converts
// outside it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/DecoderClient.h"
#include "engine/Source.h"
#include "platform/WaveCodec.h"
#include "sources/other/WavHeader.h"

namespace tl {

class WavSource final : public Source {
public:
    explicit WavSource(DecoderClient& client) : client_(client) {}
    ~WavSource() override { Close(); }

    bool Open(const std::u16string& path) override;
    RunResult Run() override;
    std::optional<int64_t> Seek(int64_t frame) override;
    void Rewind() override;
    void Close() override;

    const WavHeader& Header() const { return header_; }

private:
    RunResult RunPcm();
    RunResult RunConverted();
    bool EnsureStaging(uint32_t bufferBytes);
    // Forgets converted output not yet handed out (after a seek or rewind).
    void DropDecoderState();

    DecoderClient& client_;
    WavHeader header_;
    WaveCodec codec_;
    bool open_ = false;
    uint32_t consumed_ = 0;              // bytes of the data read so far; under the decoder lock
    std::vector<uint8_t> source_;        // one chunk of compressed data (decode thread)
    // A block whose PCM is larger than a device buffer is converted here and handed out over
    // several buffers (decode thread only).
    std::vector<uint8_t> staging_;
    uint32_t stagedBytes_ = 0;
    uint32_t stagedPos_ = 0;
};

}  // namespace tl
