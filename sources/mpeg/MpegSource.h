#pragma once
// MPEG audio files (MP3, MP2, MPA, RIFF-wrapped MPEG): recognised by content, measured without
// decoding (or by walking every frame header when scanCompletely is set), decoded through the
// engine's MpegDecoderHolder.
//
// Threads (the source contract of engine/Source.h): Open, Close and Tags on the user-interface
// thread inside the engine lock; Seek there inside the engine and decoder locks; Run on the decode
// thread, which holds the decoder lock only around the seek check and the file read, so decoding
// runs outside it; PrepareRun, ReleaseRun and Rewind on the decode thread.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/PlaybackCore.h"
#include "engine/Source.h"
#include "sources/mpeg/MpegDecoderHolder.h"

namespace tl {

class MpegSource final : public Source {
public:
    MpegSource(PlaybackCore& core, MpegDecoderHolder& holder) : core_(core), holder_(holder) {}
    // With a decoder holder of its own (the engine's source, made from the format table).
    explicit MpegSource(PlaybackCore& core)
        : ownHolder_(std::make_unique<MpegDecoderHolder>()), core_(core), holder_(*ownHolder_) {}
    ~MpegSource() override { Close(); }

    bool Open(const std::u16string& path) override;
    RunResult Run() override;
    bool Seek(int64_t ms) override;
    void Rewind() override;
    void Close() override;
    bool Tags(TrackTagInfo& out) override;
    void PrepareRun() override;
    void ReleaseRun() override;

    bool IsOpen() const { return open_; }
    // User-interface thread; a live decoder recomputes its gains at once.
    void SetEqualizer(const EqualizerSettings& s) { holder_.SetEqualizer(s); }

private:
    // The file position of the frame a seek to `frame` lands on; kSeekFailed when it cannot.
    int64_t FindFrameByCount(int64_t frame);
    int64_t FindFrameByEstimate(int64_t frame);

    std::unique_ptr<MpegDecoderHolder> ownHolder_;   // before holder_, which may refer to it
    PlaybackCore& core_;
    MpegDecoderHolder& holder_;
    bool open_ = false;
};

}  // namespace tl
