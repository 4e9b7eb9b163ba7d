#include "sources/mpeg/MpegSource.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "sources/mpeg/ClientPcmTarget.h"
#include "sources/mpeg/Id3v1.h"
#include "sources/mpeg/MpegHeader.h"
#include "sources/mpeg/MpegMeasure.h"
#include "sources/mpeg/MpegProbe.h"

namespace tl {
namespace {

constexpr size_t kInputBytes = 16384;
// The fallback still holds the largest frame a header can describe (2880 bytes).
constexpr size_t kSmallInputBytes = 4096;

}  // namespace

bool MpegSource::Open(const std::u16string& path) {
    Close();
    FileReader& file = client_.Input();
    if (!IsMpegFile(path) || !file.Open(path)) return false;
    MpegLength length;
    const bool scan = client_.Options().scanCompletely != 0;
    const bool measured = scan ? MeasureByScan(file, length, &table_) : MeasureByEstimate(file, length, &table_);
    if (!measured || file.Seek(length.firstFrame, FileReader::kBegin) != length.firstFrame) {
        file.Close();
        table_ = MpegFrameTable{};
        return false;
    }
    open_ = true;
    firstFrame_ = length.firstFrame;
    audioEnd_ = length.audioEnd;
    lengthFromVbrHeader_ = length.fromVbrHeader;
    tableTried_ = !table_.Empty();
    seekDiscard_ = 0;
    path_ = path;
    format_ = length.format;
    totalSamples_ = length.totalSamples;
    SourceInfo info;
    info.type = kSourceMpeg;
    info.format = format_;
    info.bitsPerSample = 16;
    info.totalSamples = totalSamples_;
    info.runsEqualizer = true;
    client_.Ready(info);
    return true;
}

void MpegSource::Close() {
    if (!open_) return;
    open_ = false;
    table_ = MpegFrameTable{};
    tableTried_ = false;
    path_.clear();
    client_.Input().Close();
}

void MpegSource::Rewind() {
    LockGuard lock(client_.InputLock());
    client_.Input().Seek(firstFrame_, FileReader::kBegin);
    seekDiscard_ = 0;
}

bool MpegSource::Tags(TrackTagInfo& out) { return open_ && ReadId3v1(path_, out); }

void MpegSource::PrepareRun() { holder_.Create(format_.channels); }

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
    ClientPcmTarget target(client_);
    FileReader& file = client_.Input();
    size_t held = 0;
    size_t discard = 0;   // input bytes whose frames only prime the decoder after a seek
    for (;;) {
        uint32_t got = 0;
        {
            LockGuard lock(client_.InputLock());
            const DecoderCommand cmd = client_.GetCommand();
            if (cmd == DecoderCommand::kStop) return kRunStopped;
            if (cmd == DecoderCommand::kSeek) {
                held = 0;
                discard = static_cast<size_t>(seekDiscard_);
                seekDiscard_ = 0;
                client_.SeekDone();
                if (!holder_.Reset()) return kRunError;
                continue;
            }
            // Trailing tags are not audio: reading stops where they begin.
            const int64_t at = file.Seek(0, FileReader::kCurrent);
            const int64_t left = at == FileReader::kSeekFailed ? 0 : std::max<int64_t>(audioEnd_ - at, 0);
            const auto want = static_cast<uint32_t>(std::min<int64_t>(int64_t(size - held), left));
            if (want > 0 && !file.Read(input.get() + held, want, got)) {
                if (file.LastError() != 0) return kRunError;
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
        const DecodePassResult r = RunMpegDecodePass(input.get(), held, format_, holder_, target, discard);
        if (r.end == DecodePassResult::kNoDecoder) return kRunError;
        const DecoderCommand cmd = client_.GetCommand();
        if (cmd == DecoderCommand::kEnd) return kRunEnd;
        if (r.end == DecodePassResult::kInterrupted) {
            if (cmd == DecoderCommand::kStop) return kRunStopped;
            // No free buffer without a stop or seek: the device is gone.
            if (cmd != DecoderCommand::kSeek) return kRunError;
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
        if (!WalkFrames(client_.Input(), firstFrame_, audioEnd_, table_)) table_ = MpegFrameTable{};
        // Without a Xing or VBRI count the length was a guess from the first frame's bit rate; the
        // walk has counted every frame (under the decoder lock, which also guards the readers).
        if (!table_.Empty() && !lengthFromVbrHeader_ && SameStream(table_.format, format_)) {
            totalSamples_ = static_cast<int64_t>(table_.offsets.size()) * format_.samplesPerFrame;
            client_.UpdateLength(totalSamples_);
        }
    }
    return !table_.Empty() && SameStream(table_.format, format_);
}

bool MpegSource::SeekPointFor(int64_t frame, MpegSeekPoint& out) {
    if (EnsureFrameTable()) return SeekPointForFrame(table_, frame, out);
    // No table: the frame's place by the mean frame length, decoded from there.
    FileReader& file = client_.Input();
    const double mean = lengthFromVbrHeader_ ? double(format_.frameBytes) : MeanFrameBytes(format_);
    const int64_t at = firstFrame_ + static_cast<int64_t>(double(frame) * mean);
    if (at >= audioEnd_ || file.Seek(at, FileReader::kBegin) != at) return false;
    const int64_t sync = FindMatchingSync(file, format_.version, format_.layer);
    if (sync == FileReader::kSeekFailed || sync >= audioEnd_) return false;
    out.readFrom = out.keepFrom = sync;
    out.firstSample = frame * format_.samplesPerFrame;
    return true;
}

std::optional<int64_t> MpegSource::Seek(int64_t frame) {
    if (!open_ || format_.sampleRate <= 0 || format_.samplesPerFrame <= 0) return std::nullopt;
    LockGuard lock(client_.InputLock());
    FileReader& file = client_.Input();
    const int64_t before = file.Seek(0, FileReader::kCurrent);
    MpegSeekPoint point;
    if (!SeekPointFor(std::max<int64_t>(frame, 0) / format_.samplesPerFrame, point) ||
        file.Seek(point.readFrom, FileReader::kBegin) != point.readFrom) {
        // Playback goes on where it was rather than from wherever the search stopped.
        if (before != FileReader::kSeekFailed) file.Seek(before, FileReader::kBegin);
        return std::nullopt;
    }
    seekDiscard_ = point.keepFrom - point.readFrom;
    // What is heard next starts with the kept frame.
    return point.firstSample;
}

}  // namespace tl
