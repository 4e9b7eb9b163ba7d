#include "sources/other/WavSource.h"

#include <algorithm>
#include <cstring>

namespace tl {

namespace {
constexpr uint32_t kSourceChunk = 4096;
constexpr uint32_t kMaxStaging = 8u << 20;
}  // namespace

bool WavSource::Open(const std::u16string& path) {
    Close();
    FileReader& file = client_.Input();
    if (!file.Open(path)) return false;
    FileByteInput in(file);
    WavHeader h;
    if (!ParseWavHeader(in, h) || (!h.direct && !codec_.Open(h.fmtBody, h.out))) {
        codec_.Close();
        file.Close();
        return false;
    }
    header_ = std::move(h);
    consumed_ = 0;
    open_ = true;

    SourceInfo info;
    info.type = kSourceWav;
    info.format.channels = header_.out.channels;
    info.format.sampleRate = header_.out.sampleRate;
    info.format.kbps = header_.kbps;
    info.bitsPerSample = header_.out.bits;
    info.totalSamples = header_.totalSamples;
    // The converted path has always let the chorus run on across a seek.
    info.keepChorusOnSeek = !header_.direct;
    client_.Ready(info);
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

void WavSource::DropDecoderState() {
    if (!header_.direct) codec_.Reset();
    stagedBytes_ = stagedPos_ = 0;
}

void WavSource::Rewind() {
    if (!open_) return;
    LockGuard lock(client_.InputLock());
    const int64_t pos = client_.Input().Seek(header_.dataStart, FileReader::kBegin);
    if (pos != FileReader::kSeekFailed) consumed_ = static_cast<uint32_t>(pos - header_.dataStart);
    DropDecoderState();
}

RunResult WavSource::Run() {
    if (!open_) return kRunError;
    return header_.direct ? RunPcm() : RunConverted();
}

namespace {
// Why GetSpace gave no room, once a seek has been ruled out: a stop, or the device is gone.
RunResult NoRoom(DecoderClient& client) {
    return client.GetCommand() == DecoderCommand::kStop ? kRunStopped : kRunError;
}
}  // namespace

RunResult WavSource::RunPcm() {
    const uint32_t frame = header_.PcmFrameBytes();
    FileReader& file = client_.Input();
    for (;;) {
        std::span<uint8_t> room = client_.GetSpace(1);
        LockGuard lock(client_.InputLock());
        const DecoderCommand cmd = client_.GetCommand();
        if (cmd == DecoderCommand::kStop) return kRunStopped;
        if (cmd == DecoderCommand::kSeek) {
            client_.SeekDone();
            continue;
        }
        if (room.empty()) return NoRoom(client_);

        uint32_t want = std::min<uint32_t>(header_.dataSize - consumed_, static_cast<uint32_t>(room.size()));
        want -= want % frame;   // a torn last frame is not played
        uint32_t got = 0;
        if (want > 0 && !file.Read(room.data(), want, got)) {
            if (file.LastError() != 0) return kRunError;
            got = 0;
        }
        consumed_ += got;
        got -= got % frame;
        if (got == 0) return kRunEnd;   // the data has ended: the empty buffer goes back unplayed
        client_.Commit(got);
        const bool all = consumed_ >= header_.dataSize;
        lock.Release();

        client_.Flush();
        if (all || client_.GetCommand() == DecoderCommand::kEnd) return kRunEnd;
    }
}

bool WavSource::EnsureStaging(uint32_t bufferBytes) {
    if (!staging_.empty()) return true;
    uint32_t cap = std::max<uint32_t>(bufferBytes, 4096);
    while (codec_.SourceSizeFor(cap) < header_.blockAlign && cap < kMaxStaging) cap *= 2;
    if (codec_.SourceSizeFor(cap) < header_.blockAlign) return false;
    staging_.assign(cap, 0);
    return true;
}

RunResult WavSource::RunConverted() {
    // Whole blocks only: a chunk cut inside a block would lose the rest of that block.
    const uint32_t chunkCap = kSourceChunk - kSourceChunk % header_.blockAlign;
    source_.resize(kSourceChunk);
    FileReader& file = client_.Input();
    for (;;) {
        // One fill step per buffer: what it holds goes on at once.
        client_.Flush();
        if (client_.GetCommand() == DecoderCommand::kEnd) return kRunEnd;
        std::span<uint8_t> room = client_.GetSpace(1);

        LockGuard lock(client_.InputLock());
        const DecoderCommand cmd = client_.GetCommand();
        if (cmd == DecoderCommand::kStop) return kRunStopped;
        if (cmd == DecoderCommand::kSeek) {
            client_.SeekDone();
            DropDecoderState();
            continue;
        }
        if (room.empty()) return NoRoom(client_);
        const auto space = static_cast<uint32_t>(room.size());
        if (stagedPos_ < stagedBytes_) {
            const uint32_t n = std::min(space, stagedBytes_ - stagedPos_);
            std::memcpy(room.data(), staging_.data() + stagedPos_, n);
            stagedPos_ += n;
            client_.Commit(n);
            continue;
        }
        if (codec_.HeldBytes() > 0) {
            // Output the codec could not hand out yet goes first, before another block is read:
            // a block that decodes to far more than its header promised cannot pile up memory.
            lock.Release();
            uint32_t produced = 0;
            if (!codec_.Convert(nullptr, 0, room.data(), space, produced)) return kRunError;
            client_.Commit(std::min(produced, space));
            continue;
        }
        uint32_t want = codec_.SourceSizeFor(space);
        // One block makes more PCM than a whole buffer holds: convert it aside and hand it out
        // over several buffers.
        const bool stage = want == 0;
        if (stage) {
            if (!EnsureStaging(space)) return kRunError;
            want = header_.blockAlign;
        }
        want = std::min({want, header_.dataSize - consumed_, chunkCap});
        uint32_t got = 0;
        if (want > 0 && !file.Read(source_.data(), want, got)) {
            if (file.LastError() != 0) return kRunError;
            got = 0;
        }
        consumed_ += got;
        lock.Release();

        // Outside the lock. With nothing read this only collects output the codec may still
        // hold; once that is empty too the data has ended and the drain submits the filled part.
        uint32_t produced = 0;
        if (!stage) {
            if (!codec_.Convert(source_.data(), got, room.data(), space, produced)) return kRunError;
            produced = std::min(produced, space);
            client_.Commit(produced);
        } else {
            const auto cap = static_cast<uint32_t>(staging_.size());
            if (!codec_.Convert(source_.data(), got, staging_.data(), cap, produced)) return kRunError;
            produced = std::min(produced, cap);
            const uint32_t n = std::min(space, produced);
            std::memcpy(room.data(), staging_.data(), n);
            client_.Commit(n);
            stagedBytes_ = produced;
            stagedPos_ = n;
        }
        if (got == 0 && produced == 0) return kRunEnd;
    }
}

std::optional<int64_t> WavSource::Seek(int64_t frame) {
    if (!open_) return std::nullopt;
    const WavHeader& h = header_;
    const int64_t s = std::max<int64_t>(frame, 0);
    int64_t offset = 0;
    if (h.pcm) {
        const uint32_t bytes = h.PcmFrameBytes();
        offset = static_cast<int64_t>(static_cast<double>(h.bits) * h.channels * static_cast<double>(s) / 8.0);
        offset = std::min<int64_t>(offset, h.dataSize - h.dataSize % bytes);
    } else if (h.samplesPerBlock > 0) {
        // The block holding sample s; the byte rate of such files is often only approximate.
        offset = s / h.samplesPerBlock * h.blockAlign;
        offset = std::min<int64_t>(offset, h.dataSize - h.dataSize % h.blockAlign);
    } else {
        offset = h.sampleRate > 0 ? static_cast<int64_t>(static_cast<double>(h.avgBytesPerSec) *
                                                         static_cast<double>(s) / h.sampleRate)
                                  : 0;
        // An average rate that lies about the data must not carry the offset past it.
        offset = std::min<int64_t>(offset, h.dataSize);
        offset -= offset % h.blockAlign;
    }
    if (offset < 0) offset = 0;
    const int64_t pos = client_.Input().Seek(h.dataStart + offset, FileReader::kBegin);
    if (pos == FileReader::kSeekFailed) return std::nullopt;
    consumed_ = static_cast<uint32_t>(pos - h.dataStart);
    return s;
}

}  // namespace tl
