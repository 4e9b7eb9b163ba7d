#pragma once
// MPEG audio files (MP3, MP2, MPA, RIFF-wrapped MPEG): recognised by content, measured without
// decoding (or by walking every frame header when scanCompletely is set), decoded through the
// engine's MpegDecoderHolder. Playing, measuring and seeking all count from the first frame after
// any leading tags and stop where trailing tags begin; a seek lands on the frame that holds the
// wanted time, found in a table of frame offsets.
//
// Threads (engine/Source.h): Run holds the client's input lock only around the command check and
// the file read, so decoding runs outside it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/DecoderClient.h"
#include "engine/Source.h"
#include "sources/mpeg/MpegDecoderHolder.h"
#include "sources/mpeg/MpegFrameTable.h"

namespace tl {

class MpegSource final : public Source {
public:
    MpegSource(DecoderClient& client, MpegDecoderHolder& holder) : client_(client), holder_(holder) {}
    // With a decoder holder of its own (the engine's source, made from the format table).
    explicit MpegSource(DecoderClient& client)
        : ownHolder_(std::make_unique<MpegDecoderHolder>()), client_(client), holder_(*ownHolder_) {}
    ~MpegSource() override { Close(); }

    bool Open(const std::u16string& path) override;
    RunResult Run() override;
    std::optional<int64_t> Seek(int64_t frame) override;
    void Rewind() override;
    void Close() override;
    bool Tags(TrackTagInfo& out) override;
    void PrepareRun() override;
    void ReleaseRun() override;

    bool IsOpen() const { return open_; }
    // User-interface thread; a live decoder recomputes its gains at once.
    void SetEqualizer(const EqualizerSettings& s) { holder_.SetEqualizer(s); }

private:
    // Where a seek to `frame` (counted from the first frame) decodes from; false when it cannot.
    bool SeekPointFor(int64_t frame, MpegSeekPoint& out);
    // The table of frame offsets, built by the first seek that needs it (or by the full scan at
    // open). False when it cannot be held: seeks then go by estimate.
    bool EnsureFrameTable();

    std::unique_ptr<MpegDecoderHolder> ownHolder_;   // before holder_, which may refer to it
    DecoderClient& client_;
    MpegDecoderHolder& holder_;
    bool open_ = false;
    std::u16string path_;
    StreamFormat format_;
    int64_t totalSamples_ = 0;
    int64_t firstFrame_ = 0;      // file offset of the first frame
    int64_t audioEnd_ = 0;        // where the trailing tags begin
    bool lengthFromVbrHeader_ = false;
    MpegFrameTable table_;
    bool tableTried_ = false;
    // Bytes of frames decoded after the next seek only to prime the decoder (decoder lock).
    int64_t seekDiscard_ = 0;
};

}  // namespace tl
