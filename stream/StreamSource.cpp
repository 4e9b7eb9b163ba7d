#include "stream/StreamSource.h"

#include <algorithm>
#include <cstring>

#include "sources/mpeg/MpegDecodePass.h"
#include "sources/mpeg/ClientPcmTarget.h"
#include "stream/StreamClient.h"
#include "stream/StreamSniff.h"

namespace tl {

namespace {

// A stream is read in steps of this many bytes (two blocks).
constexpr size_t kReadBytes = 4096;
// Below this many filled blocks the device is watched for running dry.
constexpr int kLowBlocks = 2;

}  // namespace

StreamSource::StreamSource(DecoderClient& client) : client_(client), stream_(client.Stream()) {}

StreamSource::~StreamSource() { Close(); }

bool StreamSource::OpenUrl(const std::u16string& url) {
    Close();
    if (!stream_.SetUrl(url)) return false;
    SourceInfo info;
    info.type = kSourceStream;
    info.runsEqualizer = true;
    client_.Ready(info);
    return true;
}

void StreamSource::Close() {
    stream_.Reset();
    EndPlugin();
    ogg_.reset();
    content_ = Content::kNone;
    first_.clear();
}

bool StreamSource::BeforeOutput() {
    client_.SetStreamPhase(kPhaseConnecting);
    if (!stream_.Start()) {
        client_.SetStreamError(stream_.LastError());
        return false;
    }
    client_.SetStreamPhase(kPhaseBuffering);
    first_.assign(kSniffBytes, 0);
    size_t got = 0;
    stream_.Read(first_.data(), first_.size(), got);
    first_.resize(got);
    if (StopRequested()) return false;
    // MPEG first, as stations mostly send it; bytes that start with an Ogg page are Ogg's, as an
    // MPEG sync pattern is easily found by chance in compressed data.
    const bool oggFirst = LooksLikeOgg(first_);
    if (oggFirst && BeginOgg(first_)) return true;
    if (SniffMpeg(first_, format_)) {
        content_ = Content::kMpeg;
        client_.StreamFormatKnown(format_, true);
        return true;
    }
    if (!oggFirst && BeginOgg(first_)) return true;
    if (BeginPlugin(first_)) return true;
    client_.SetStreamError(got == 0 ? "the stream ended before any audio came"
                                    : "the stream's content is not a format the player knows");
    return false;
}

bool StreamSource::BeginOgg(std::span<const uint8_t> bytes) {
    auto d = std::make_unique<OggStreamDecoder>();
    const std::span<uint8_t> window = d->InputWindow();
    const size_t n = std::min(bytes.size(), window.size());
    std::memcpy(window.data(), bytes.data(), n);
    d->SetInputSize(static_cast<uint32_t>(n));
    if (!d->Begin()) return false;
    const OggStreamInfo info = d->GetInfo();
    if (info.channels < 1 || info.channels > 2 || info.rate <= 0) return false;
    // A new connection may carry another format than the one the device was opened with.
    if (content_ == Content::kOgg && (info.channels != format_.channels || info.rate != format_.sampleRate)) return false;
    format_ = StreamFormat{};
    format_.channels = info.channels;
    format_.sampleRate = static_cast<int32_t>(info.rate);
    format_.kbps = static_cast<int32_t>(std::max<long>(info.bitrateNominal, 0) / 1000);
    if (content_ != Content::kOgg) client_.StreamFormatKnown(format_, false);
    content_ = Content::kOgg;
    ogg_ = std::move(d);
    return true;
}

void StreamSource::PrepareRun() {
    if (content_ == Content::kMpeg) holder_.Create(format_.channels);
}

StreamSource::Prebuffer StreamSource::WaitForPrebuffer() {
    for (;;) {
        if (StopRequested()) return Prebuffer::kStopped;
        if (stream_.FilledCount() >= stream_.PrebufferCount()) return Prebuffer::kReady;
        if (!stream_.Receiving()) return stream_.EndOfStream() ? Prebuffer::kReady : Prebuffer::kFailed;
        stream_.WaitFilled(stream_.PrebufferCount(), std::chrono::milliseconds(10));
    }
}

bool StreamSource::BeforePlaying() {
    const Prebuffer p = WaitForPrebuffer();
    if (p != Prebuffer::kReady) {
        if (p == Prebuffer::kFailed) client_.SetStreamError(stream_.LastError());
        return false;
    }
    client_.SetStreamPhase(kPhaseStreaming);
    return true;
}

std::optional<RunResult> StreamSource::Rebuffer() {
    const PlayState before = client_.GetPlayState();
    // A station that announced itself is connected again (it may have dropped us); any other is
    // given the time to catch up on the same connection. The station's own silence limit ends
    // the wait when nothing comes any more.
    const bool reconnect = stream_.StationHeadersSeen() && !stream_.EndOfStream();
    client_.SetStreamPhase(kPhaseConnecting);
    client_.SetPlayState(kPreparing);
    if (reconnect) {
        reconnected_ = true;
        stream_.Stop();
        if (!stream_.Start()) {
            if (StopRequested()) return kRunStopped;
            client_.SetStreamError(stream_.LastError());
            return kRunError;
        }
    }
    client_.SetStreamPhase(kPhaseBuffering);
    switch (WaitForPrebuffer()) {
    case Prebuffer::kStopped: return kRunStopped;
    case Prebuffer::kFailed:
        // Nothing more comes on this connection: what is buffered still plays.
        if (!reconnect) break;
        client_.SetStreamError(stream_.LastError());
        return kRunError;
    case Prebuffer::kReady: break;
    }
    client_.SetStreamPhase(kPhaseStreaming);
    if (client_.GetPlayState() == kPreparing) client_.SetPlayState(before);
    return std::nullopt;
}

std::optional<RunResult> StreamSource::KeepFed() {
    bool handedOn = false;
    while (stream_.Receiving() && stream_.FilledCount() < kLowBlocks) {
        if (StopRequested()) return kRunStopped;
        // What is decoded plays while the station catches up: kept in the buffer being filled,
        // it would wait while the device runs dry, and be lost with a station that never returns.
        if (!handedOn) {
            client_.FlushFilled();
            handedOn = true;
        }
        if (client_.OutputStarved()) {
            if (auto r = Rebuffer()) return r;
            client_.RestartPrebuffer();
            continue;
        }
        stream_.WaitFilled(kLowBlocks, std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

RunResult StreamSource::Run() {
    if (content_ == Content::kMpeg) return RunMpeg();
    if (content_ == Content::kOgg) return RunOgg();
    if (content_ == Content::kPlugin) return RunPlugin();
    return kRunError;
}

RunResult StreamSource::RunMpeg() {
    if (!holder_.HasDecoder()) return kRunError;
    std::vector<uint8_t> input(kReadBytes + MAD_BUFFER_GUARD);
    size_t held = std::min(first_.size(), kReadBytes);
    std::memcpy(input.data(), first_.data(), held);
    ClientPcmTarget target(client_);
    bool atEnd = false;
    for (;;) {
        if (StopRequested()) return kRunStopped;
        if (!atEnd) {
            if (auto r = KeepFed()) return *r;
            size_t got = 0;
            const bool ok = stream_.ReadAvailable(input.data() + held, kReadBytes - held, got);
            held += got;
            if (!ok) {
                // The stream ended: the guard bytes let its last whole frame decode.
                atEnd = true;
                std::memset(input.data() + held, 0, MAD_BUFFER_GUARD);
                held += MAD_BUFFER_GUARD;
            }
        }
        const DecodePassResult r = RunMpegDecodePass(input.data(), held, format_, holder_, target);
        if (r.end == DecodePassResult::kNoDecoder) return kRunError;
        if (r.end == DecodePassResult::kInterrupted) return StopRequested() ? kRunStopped : kRunError;
        if (atEnd) return kRunEnd;
        const size_t consumed = std::min(r.consumed, held);
        std::memmove(input.data(), input.data() + consumed, held - consumed);
        held -= consumed;
    }
}

RunResult StreamSource::RunOgg() {
    if (!ogg_) return kRunError;
    const uint32_t frameBytes = static_cast<uint32_t>(format_.channels) * 2;
    for (;;) {
        if (StopRequested()) return kRunStopped;
        // Each logical stream's comments come once: a chained stream announces every new song.
        if (const auto title = OggStreamTitle(ogg_->ReadComments())) client_.SetStreamTitle(*title);
        if (ogg_->InputSize() != 0) {
            reconnected_ = false;
            if (auto r = KeepFed()) return *r;
            if (reconnected_) {
                // A new connection starts a new Ogg stream: its first bytes begin a new decoder.
                std::vector<uint8_t> fresh(kReadBytes);
                size_t got = 0;
                stream_.Read(fresh.data(), fresh.size(), got);
                fresh.resize(got);
                if (!BeginOgg(fresh)) return kRunEnd;
                continue;
            }
            const std::span<uint8_t> window = ogg_->InputWindow();
            size_t got = 0;
            if (!stream_.ReadAvailable(window.data(), std::min<size_t>(window.size(), ogg_->InputSize()), got) || got == 0)
                return kRunEnd;
            ogg_->SetInputSize(static_cast<uint32_t>(got));
        }
        const std::span<uint8_t> room = client_.GetSpace(frameBytes);
        if (room.empty()) return StopRequested() ? kRunStopped : kRunError;
        uint32_t written = 0;
        const OggStreamDecoder::Result r = ogg_->DecodePcm(room, written);
        client_.Commit(written);
        if (r == OggStreamDecoder::kError) {
            client_.SetStreamError("the Ogg stream is damaged");
            return kRunError;
        }
        // The batch waiting in the decoder does not fit what is left: this buffer goes now.
        if (r == OggStreamDecoder::kFull) client_.Flush();
    }
}

void StreamSource::ReleaseRun() {
    stream_.Stop();
    client_.SetStreamPhase(kPhaseUrlAccepted);
    holder_.Release();
    EndPlugin();
    ogg_.reset();
    content_ = Content::kNone;
    first_.clear();
}

}  // namespace tl
