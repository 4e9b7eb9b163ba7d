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
    const bool measured = core_.options.scanCompletely ? MeasureByScan(core_.file, length)
                                                       : MeasureByEstimate(core_.file, length);
    if (!measured) {
        core_.file.Close();
        return false;
    }
    open_ = true;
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
    core_.file.Close();
}

void MpegSource::Rewind() {
    LockGuard lock(core_.decoderLock);
    core_.file.Seek(0, FileReader::kBegin);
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
    for (;;) {
        if (core_.stopRequested.load(kRelaxed)) return kRunStopped;
        uint32_t got = 0;
        {
            LockGuard lock(core_.decoderLock);
            if (core_.HandlePendingSeek()) {
                held = 0;
                if (!holder_.Reset()) return kRunError;
                continue;
            }
            if (!core_.file.Read(input.get() + held, static_cast<uint32_t>(size - held), got)) {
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
        const DecodePassResult r = RunMpegDecodePass(input.get(), held, core_.format, holder_, target);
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
        std::memmove(input.get(), input.get() + consumed, held - consumed);
        held -= consumed;
    }
}

int64_t MpegSource::FindFrameByCount(int64_t frame) {
    FileReader& file = core_.file;
    const int version = core_.format.version;
    const int layer = core_.format.layer;
    if (file.Seek(0, FileReader::kBegin) != 0) return FileReader::kSeekFailed;
    if (FindMatchingSync(file, version, layer) == FileReader::kSeekFailed) return FileReader::kSeekFailed;
    const int64_t target = std::max<int64_t>(frame, 1);
    int64_t count = 0;
    for (;;) {
        uint8_t h[4];
        uint32_t got = 0;
        if (!file.Read(h, 4, got) || got != 4) return FileReader::kSeekFailed;
        StreamFormat f;
        if (ParseHeader(h, f)) {
            if (++count >= target) return file.Seek(-4, FileReader::kCurrent);
            if (file.Seek(f.frameBytes - 4, FileReader::kCurrent) == FileReader::kSeekFailed)
                return FileReader::kSeekFailed;
        } else {
            if (file.Seek(-3, FileReader::kCurrent) == FileReader::kSeekFailed) return FileReader::kSeekFailed;
            if (FindMatchingSync(file, version, layer) == FileReader::kSeekFailed) return FileReader::kSeekFailed;
        }
    }
}

int64_t MpegSource::FindFrameByEstimate(int64_t frame) {
    const int64_t at = frame * core_.format.frameBytes;
    if (core_.file.Seek(at, FileReader::kBegin) != at) return FileReader::kSeekFailed;
    return FindMatchingSync(core_.file, core_.format.version, core_.format.layer);
}

bool MpegSource::Seek(int64_t ms) {
    if (!open_ || core_.format.sampleRate <= 0 || core_.format.samplesPerFrame <= 0) return false;
    LockGuard lock(core_.decoderLock);
    const int64_t before = core_.file.Seek(0, FileReader::kCurrent);
    const auto s = static_cast<int64_t>(double(core_.format.sampleRate) * double(ms) * 0.001);
    const int64_t frame = s / core_.format.samplesPerFrame;
    const int64_t at = core_.options.scanCompletely ? FindFrameByCount(frame) : FindFrameByEstimate(frame);
    if (at == FileReader::kSeekFailed) {
        // Playback goes on where it was rather than from wherever the search stopped.
        if (before != FileReader::kSeekFailed) core_.file.Seek(before, FileReader::kBegin);
        return false;
    }
    core_.seekPending.store(true, kRelaxed);
    core_.positionBase.store(s, kRelaxed);
    core_.output.Reset();
    return true;
}

}  // namespace tl
