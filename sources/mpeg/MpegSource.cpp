#include "sources/mpeg/MpegSource.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "sources/mpeg/Id3v1.h"
#include "sources/mpeg/MpegHeader.h"
#include "sources/mpeg/MpegMeasure.h"
#include "sources/mpeg/MpegProbe.h"

namespace tl {
namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr size_t kInputBytes = 16384;
// The fallback still holds the largest frame a header can describe (2880 bytes).
constexpr size_t kSmallInputBytes = 4096;

// The decode pass writes into the engine's current device buffer.
class CoreTarget final : public PcmTarget {
public:
    explicit CoreTarget(PlaybackCore& core) : core_(core) {}
    bool EnsureSpace(uint32_t minBytes) override {
        if (core_.current && core_.bytesFree >= minBytes) return true;
        if (core_.current) core_.SubmitCurrent();
        core_.TakeFreeBuffer();
        return core_.current != nullptr && !core_.seekPending.load(kRelaxed) &&
               !core_.stopRequested.load(kRelaxed);
    }
    uint8_t* WritePos() override { return core_.CurrentWritePos(); }
    uint32_t BytesFree() const override { return core_.bytesFree; }
    void Written(uint32_t bytes) override { core_.bytesFree -= std::min(bytes, core_.bytesFree); }
    bool StopRequested() const override { return core_.stopRequested.load(kRelaxed); }

private:
    PlaybackCore& core_;
};

}  // namespace

bool MpegSource::Open(const std::u16string& path) {
    Close();
    if (!IsMpegFile(path) || !core_.file.Open(path)) return false;
    MpegLength length;
    const bool scan = core_.options.scanCompletely != 0;
    const bool measured = scan ? MeasureByScan(core_.file, length, &table_) : MeasureByEstimate(core_.file, length, &table_);
    if (!measured || core_.file.Seek(length.firstFrame, FileReader::kBegin) != length.firstFrame) {
        core_.file.Close();
        table_ = MpegFrameTable{};
        return false;
    }
    open_ = true;
    firstFrame_ = length.firstFrame;
    audioEnd_ = length.audioEnd;
    lengthFromVbrHeader_ = length.fromVbrHeader;
    tableTried_ = !table_.Empty();
    seekDiscard_ = 0;
    core_.format = length.format;
    core_.totalSamples = length.totalSamples;
    core_.bitsPerSample = 16;
    core_.path = path;
    core_.sourceType.store(kSourceMpeg, kRelaxed);
    return true;
}

void MpegSource::Close() {
    if (!open_) return;
    open_ = false;
    table_ = MpegFrameTable{};
    tableTried_ = false;
    core_.file.Close();
}

void MpegSource::Rewind() {
    LockGuard lock(core_.decoderLock);
    core_.file.Seek(firstFrame_, FileReader::kBegin);
}

bool MpegSource::Tags(TrackTagInfo& out) { return open_ && ReadId3v1(core_.path, out); }

void MpegSource::PrepareRun() { holder_.Create(core_.format.channels); }

void MpegSource::ReleaseRun() { holder_.Release(); }

RunResult MpegSource::Run() {
    if (!open_ || !holder_.HasDecoder()) return kRunError;
    // Room for libmad's guard bytes after the last input.
    size_t size = kInputBytes;
    std::unique_ptr<uint8_t[]> input(new (std::nothrow) uint8_t[size + MAD_BUFFER_GUARD]);
    if (!input) {
        size = kSmallInputBytes;
        input.reset(new (std::nothrow) uint8_t[size + MAD_BUFFER_GUARD]);
        if (!input) return kRunError;
    }
    CoreTarget target(core_);
    size_t held = 0;
    size_t discard = 0;   // input bytes whose frames only prime the decoder after a seek
    for (;;) {
        if (core_.stopRequested.load(kRelaxed)) return kRunStopped;
        uint32_t got = 0;
        {
            LockGuard lock(core_.decoderLock);
            if (core_.HandlePendingSeek()) {
                held = 0;
                discard = static_cast<size_t>(seekDiscard_);
                seekDiscard_ = 0;
                if (!holder_.Reset()) return kRunError;
                continue;
            }
            // Trailing tags are not audio: reading stops where they begin.
            const int64_t at = core_.file.Seek(0, FileReader::kCurrent);
            const int64_t left = at == FileReader::kSeekFailed ? 0 : std::max<int64_t>(audioEnd_ - at, 0);
            const auto want = static_cast<uint32_t>(std::min<int64_t>(int64_t(size - held), left));
            if (want > 0 && !core_.file.Read(input.get() + held, want, got)) {
                if (core_.file.LastError() != 0) return kRunError;
                got = 0;
            }
        }
        held += got;
        const bool atEnd = got == 0;
        if (atEnd) {
            // libmad decodes a frame only with MAD_BUFFER_GUARD bytes behind it; zeros let the last
            // whole frame of the file decode (a cut-off one still does not).
            std::memset(input.get() + held, 0, MAD_BUFFER_GUARD);
            held += MAD_BUFFER_GUARD;
        }
        const DecodePassResult r = RunMpegDecodePass(input.get(), held, core_.format, holder_, target, discard);
        if (r.end == DecodePassResult::kNoDecoder) return kRunError;
        if (core_.endSilence.load(kRelaxed)) return kRunEnd;
        if (r.end == DecodePassResult::kInterrupted) {
            if (core_.stopRequested.load(kRelaxed)) return kRunStopped;
            // No free buffer without a stop or seek: the device is gone.
            if (!core_.seekPending.load(kRelaxed)) return kRunError;
            // A seek: the loop top resets everything and drops the held input.
            continue;
        }
        if (atEnd) return kRunEnd;
        const size_t consumed = std::min(r.consumed, held);
        discard -= std::min(discard, consumed);
        std::memmove(input.get(), input.get() + consumed, held - consumed);
        held -= consumed;
    }
}

bool MpegSource::EnsureFrameTable() {
    if (!tableTried_) {
        tableTried_ = true;
        if (!WalkFrames(core_.file, firstFrame_, audioEnd_, table_)) table_ = MpegFrameTable{};
        // Without a Xing or VBRI count the length was a guess from the first frame's bit rate; the
        // walk has counted every frame (under the decoder lock, which also guards the readers).
        if (!table_.Empty() && !lengthFromVbrHeader_ && SameStream(table_.format, core_.format))
            core_.totalSamples = static_cast<int64_t>(table_.offsets.size()) * core_.format.samplesPerFrame;
    }
    return !table_.Empty() && SameStream(table_.format, core_.format);
}

bool MpegSource::SeekPointFor(int64_t frame, MpegSeekPoint& out) {
    if (EnsureFrameTable()) return SeekPointForFrame(table_, frame, out);
    // No table: the frame's place by the mean frame length, decoded from there.
    const double mean = lengthFromVbrHeader_ ? double(core_.format.frameBytes) : MeanFrameBytes(core_.format);
    const int64_t at = firstFrame_ + static_cast<int64_t>(double(frame) * mean);
    if (at >= audioEnd_ || core_.file.Seek(at, FileReader::kBegin) != at) return false;
    const int64_t sync = FindMatchingSync(core_.file, core_.format.version, core_.format.layer);
    if (sync == FileReader::kSeekFailed || sync >= audioEnd_) return false;
    out.readFrom = out.keepFrom = sync;
    out.firstSample = frame * core_.format.samplesPerFrame;
    return true;
}

bool MpegSource::Seek(int64_t ms) {
    if (!open_ || core_.format.sampleRate <= 0 || core_.format.samplesPerFrame <= 0) return false;
    LockGuard lock(core_.decoderLock);
    const int64_t before = core_.file.Seek(0, FileReader::kCurrent);
    const auto s = static_cast<int64_t>(double(core_.format.sampleRate) * double(std::max<int64_t>(ms, 0)) * 0.001);
    MpegSeekPoint point;
    if (!SeekPointFor(s / core_.format.samplesPerFrame, point) ||
        core_.file.Seek(point.readFrom, FileReader::kBegin) != point.readFrom) {
        // Playback goes on where it was rather than from wherever the search stopped.
        if (before != FileReader::kSeekFailed) core_.file.Seek(before, FileReader::kBegin);
        return false;
    }
    seekDiscard_ = point.keepFrom - point.readFrom;
    core_.seekPending.store(true, kRelaxed);
    // What is heard next starts with the kept frame, so the position counts from its first sample.
    core_.positionBase.store(point.firstSample, kRelaxed);
    core_.output.Reset();
    return true;
}

}  // namespace tl
