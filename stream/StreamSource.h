#pragma once
// Internet radio as a source of the engine: the address is taken at open; each playback
// connects, looks at the first 4096 bytes to choose the decoder (MPEG audio, Ogg Vorbis, or else
// the first decoder plug-in that takes the stream), waits for the prebuffer and then feeds the
// decoder from the stream client's blocks. When the device runs dry it re-buffers: a station that sent station headers is
// connected again, any other is waited for on the same connection; both through Preparing and
// back. Streams cannot be paused or sought.
//
// Threads (engine/Source.h): Open, OpenUrl and Close on the user-interface thread; the rest on
// the decode thread. The engine's Stop aborts the client, which ends every wait here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/DecoderClient.h"
#include "engine/Source.h"
#include "sources/mpeg/MpegDecoderHolder.h"
#include "sources/ogg/OggStreamDecoder.h"

namespace tl {

class StreamClient;

class StreamSource final : public Source {
public:
    explicit StreamSource(DecoderClient& client);
    ~StreamSource() override;

    bool Open(const std::u16string& path) override { (void)path; return false; }
    bool OpenUrl(const std::u16string& url) override;
    void Close() override;
    std::optional<int64_t> Seek(int64_t frame) override { (void)frame; return std::nullopt; }

    bool BeforeOutput() override;
    void PrepareRun() override;
    bool BeforePlaying() override;
    RunResult Run() override;
    void Rewind() override {}
    void ReleaseRun() override;

    // User-interface thread; a live MPEG decoder takes it at once.
    void SetEqualizer(const EqualizerSettings& s) { holder_.SetEqualizer(s); }

private:
    enum class Content { kNone, kMpeg, kOgg, kPlugin };
    enum class Prebuffer { kReady, kStopped, kFailed };

    Prebuffer WaitForPrebuffer();
    // Before each read: while fewer than two blocks wait and the station still sends, watch for
    // the device running dry and re-buffer then. A result ends the run.
    std::optional<RunResult> KeepFed();
    std::optional<RunResult> Rebuffer();
    bool StopRequested() const { return client_.GetCommand() == DecoderCommand::kStop; }
    RunResult RunMpeg();
    RunResult RunOgg();
    // A fresh Ogg decoder over bytes (the first of a connection); false when they start no Ogg
    // Vorbis stream.
    bool BeginOgg(std::span<const uint8_t> bytes);
    // The bytes offered to the stream plug-ins (StreamPluginContent.cpp); false when none takes
    // them, or, on a new connection, when the taker reports another format than before.
    bool BeginPlugin(std::span<const uint8_t> bytes);
    RunResult RunPlugin();
    void EndPlugin();

    DecoderClient& client_;
    StreamClient& stream_;
    MpegDecoderHolder holder_;
    Content content_ = Content::kNone;
    StreamFormat format_;
    std::vector<uint8_t> first_;   // the sniffed bytes, decoded first
    std::unique_ptr<OggStreamDecoder> ogg_;
    bool reconnected_ = false;     // a re-buffer connected again: Ogg starts a new decoder
};

}  // namespace tl
