#pragma once
// RIFF/WAVE files. 8- and 16-bit PCM is read straight into the device buffers in its own format;
// every other format (compressed, float, wider PCM) is converted to PCM through WaveCodec.
//
// Threads (the source contract of engine/Source.h): Open and Close on the user-interface thread
// while stopped; Seek inside the engine and decoder locks; Run on the decode thread, which reads
// the file only inside the decoder lock and converts outside it; Rewind on the decode thread
// inside the decoder lock.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/PlaybackCore.h"
#include "engine/Source.h"
#include "platform/WaveCodec.h"
#include "sources/other/WavHeader.h"

namespace tl {

class WavSource final : public Source {
public:
    explicit WavSource(PlaybackCore& core) : core_(core) {}
    ~WavSource() override { Close(); }

    bool Open(const std::u16string& path) override;
    RunResult Run() override;
    bool Seek(int64_t ms) override;
    void Rewind() override { Seek(0); }
    void Close() override;
    int BitsPerSample() const override { return open_ ? header_.out.bits : 16; }

    const WavHeader& Header() const { return header_; }

private:
    RunResult RunPcm();
    RunResult RunConverted();
    bool EnsureStaging();

    PlaybackCore& core_;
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
