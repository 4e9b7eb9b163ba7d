#include "sources/other/WavSource.h"

#include <algorithm>
#include <cstring>

namespace tl {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr uint32_t kSourceChunk = 4096;
constexpr uint32_t kMaxStaging = 8u << 20;
}  // namespace

bool WavSource::Open(const std::u16string& path) {
    Close();
    if (!core_.file.Open(path)) return false;
    FileByteInput in(core_.file);
    WavHeader h;
    if (!ParseWavHeader(in, h) || (!h.direct && !codec_.Open(h.fmtBody, h.out))) {
        codec_.Close();
        core_.file.Close();
        return false;
    }
    header_ = std::move(h);
    consumed_ = 0;
    open_ = true;

    core_.format = StreamFormat{};
    core_.format.channels = header_.out.channels;
    core_.format.sampleRate = header_.out.sampleRate;
    core_.format.kbps = header_.kbps;
    core_.totalSamples = header_.totalSamples;
    core_.bitsPerSample = header_.out.bits;
    core_.path = path;
    core_.sourceType.store(kSourceWav, kRelaxed);
    return true;
}

void WavSource::Close() {
    codec_.Close();
    header_ = WavHeader{};
    open_ = false;
    consumed_ = 0;
    stagedBytes_ = stagedPos_ = 0;
    staging_.clear();
}

RunResult WavSource::Run() {
    if (!open_) return kRunError;
    return header_.direct ? RunPcm() : RunConverted();
}

RunResult WavSource::RunPcm() {
    const uint32_t frame = header_.PcmFrameBytes();
    while (!core_.stopRequested.load(kRelaxed)) {
        if (!core_.current) {
            core_.TakeFreeBuffer();
            if (!core_.current) return core_.stopRequested.load(kRelaxed) ? kRunStopped : kRunError;
        }
        LockGuard lock(core_.decoderLock);
        if (core_.HandlePendingSeek()) continue;

        uint32_t want = std::min(header_.dataSize - consumed_, core_.bufferSize);
        want -= want % frame;   // a torn last frame is not played
        uint32_t got = 0;
        if (want > 0 && !core_.file.Read(core_.current->data, want, got)) {
            if (core_.file.LastError() != 0) return kRunError;
            got = 0;
        }
        consumed_ += got;
        got -= got % frame;
        if (got == 0) {   // the data has ended: the buffer is forgotten unplayed
            core_.current = nullptr;
            core_.bytesFree = 0;
            return kRunEnd;
        }
        core_.ApplyPreamp(core_.current->data, got);
        const bool all = consumed_ >= header_.dataSize;
        lock.Release();

        core_.bytesFree = core_.bufferSize - got;
        core_.SubmitCurrent();
        if (all || core_.endSilence.load(kRelaxed)) return kRunEnd;
    }
    return kRunStopped;
}

bool WavSource::EnsureStaging() {
    if (!staging_.empty()) return true;
    uint32_t cap = std::max<uint32_t>(core_.bufferSize, 4096);
    while (codec_.SourceSizeFor(cap) < header_.blockAlign && cap < kMaxStaging) cap *= 2;
    if (codec_.SourceSizeFor(cap) < header_.blockAlign) return false;
    staging_.assign(cap, 0);
    return true;
}

RunResult WavSource::RunConverted() {
    // Whole blocks only: a chunk cut inside a block would lose the rest of that block.
    const uint32_t chunkCap = kSourceChunk - kSourceChunk % header_.blockAlign;
    source_.resize(kSourceChunk);
    while (!core_.stopRequested.load(kRelaxed)) {
        if (core_.current) core_.SubmitCurrent();
        if (core_.endSilence.load(kRelaxed)) return kRunEnd;
        core_.TakeFreeBuffer();
        if (!core_.current) return core_.stopRequested.load(kRelaxed) ? kRunStopped : kRunError;

        LockGuard lock(core_.decoderLock);
        if (core_.HandlePendingSeek(true)) {
            codec_.Reset();
            stagedBytes_ = stagedPos_ = 0;
            continue;
        }
        if (stagedPos_ < stagedBytes_) {
            const uint32_t n = std::min(core_.bytesFree, stagedBytes_ - stagedPos_);
            std::memcpy(core_.CurrentWritePos(), staging_.data() + stagedPos_, n);
            stagedPos_ += n;
            core_.bytesFree -= n;
            continue;
        }
        if (codec_.HeldBytes() > 0) {
            // Output the codec could not hand out yet goes first, before another block is read:
            // a block that decodes to far more than its header promised cannot pile up memory.
            lock.Release();
            uint32_t produced = 0;
            if (!codec_.Convert(nullptr, 0, core_.CurrentWritePos(), core_.bytesFree, produced)) return kRunError;
            produced = std::min(produced, core_.bytesFree);
            core_.ApplyPreamp(core_.CurrentWritePos(), produced);
            core_.bytesFree -= produced;
            continue;
        }
        uint32_t want = codec_.SourceSizeFor(core_.bytesFree);
        // One block makes more PCM than a whole buffer holds: convert it aside and hand it out
        // over several buffers.
        const bool stage = want == 0;
        if (stage) {
            if (!EnsureStaging()) return kRunError;
            want = header_.blockAlign;
        }
        want = std::min({want, header_.dataSize - consumed_, chunkCap});
        uint32_t got = 0;
        if (want > 0 && !core_.file.Read(source_.data(), want, got)) {
            if (core_.file.LastError() != 0) return kRunError;
            got = 0;
        }
        consumed_ += got;
        lock.Release();

        // Outside the lock. With nothing read this only collects output the codec may still
        // hold; once that is empty too the data has ended and the drain submits the filled part.
        uint32_t produced = 0;
        if (!stage) {
            if (!codec_.Convert(source_.data(), got, core_.CurrentWritePos(), core_.bytesFree, produced))
                return kRunError;
            produced = std::min(produced, core_.bytesFree);
            core_.ApplyPreamp(core_.CurrentWritePos(), produced);
            core_.bytesFree -= produced;
        } else {
            const auto cap = static_cast<uint32_t>(staging_.size());
            if (!codec_.Convert(source_.data(), got, staging_.data(), cap, produced)) return kRunError;
            produced = std::min(produced, cap);
            core_.ApplyPreamp(staging_.data(), produced);
            const uint32_t n = std::min(core_.bytesFree, produced);
            std::memcpy(core_.CurrentWritePos(), staging_.data(), n);
            core_.bytesFree -= n;
            stagedBytes_ = produced;
            stagedPos_ = n;
        }
        if (got == 0 && produced == 0) return kRunEnd;
    }
    return kRunStopped;
}

bool WavSource::Seek(int64_t ms) {
    if (!open_) return false;
    const WavHeader& h = header_;
    const auto s = static_cast<int64_t>(static_cast<double>(h.sampleRate) * static_cast<double>(ms) * 0.001);
    int64_t offset = 0;
    if (h.pcm) {
        const uint32_t frame = h.PcmFrameBytes();
        offset = static_cast<int64_t>(static_cast<double>(h.bits) * h.channels * static_cast<double>(s) / 8.0);
        offset = std::min<int64_t>(offset, h.dataSize - h.dataSize % frame);
    } else if (h.samplesPerBlock > 0) {
        // The block holding sample s; the byte rate of such files is often only approximate.
        offset = s / h.samplesPerBlock * h.blockAlign;
        offset = std::min<int64_t>(offset, h.dataSize - h.dataSize % h.blockAlign);
    } else {
        offset = static_cast<int64_t>(static_cast<double>(h.avgBytesPerSec) * static_cast<double>(ms) * 0.001);
        // An average rate that lies about the data must not carry the offset past it.
        offset = std::min<int64_t>(offset, h.dataSize);
        offset -= offset % h.blockAlign;
    }
    if (offset < 0) offset = 0;
    const int64_t pos = core_.file.Seek(h.dataStart + offset, FileReader::kBegin);
    if (pos == FileReader::kSeekFailed) return false;
    core_.seekPending.store(true, kRelaxed);
    core_.positionBase.store(s, kRelaxed);
    core_.output.Reset();
    consumed_ = static_cast<uint32_t>(pos - h.dataStart);
    return true;
}

}  // namespace tl
