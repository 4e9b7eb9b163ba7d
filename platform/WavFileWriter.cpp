/*
 * Appends PCM to one WAV file at a time and counts the data bytes, so that the sizes in the
 * 44-byte header can be filled in afterwards. Begin resumes the current file or starts the next
 * numbered one, Write and WriteSilence append through WriteLocked, and Sync and Finish store the
 * sizes through PatchLocked. The helpers take no lock themselves: their callers already hold m_,
 * which is not recursive.
 */
#include "platform/WavFileWriter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace tl {

namespace {

// A RIFF file cannot describe more than 4 GiB; stop a little below it.
constexpr uint32_t kMaxData = 0xFFFFFFFFu - 64u;
constexpr size_t kIoBufferBytes = 256 * 1024;

void Put16(uint8_t* p, uint32_t v) { p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF; }
void Put32(uint8_t* p, uint32_t v) { Put16(p, v & 0xFFFF); Put16(p + 2, v >> 16); }

// With base "a.wav", index 2 gives "a.wav.2.wav".
std::string PathFor(const std::string& base, int index) {
    return index <= 1 ? base : base + "." + std::to_string(index) + ".wav";
}

}  // namespace

std::shared_ptr<WavFileWriter> WavFileWriter::ForPath(const std::string& path) {
    static std::mutex m;
    // The map's own reference keeps a writer alive between devices, and with it the index and byte
    // count that Begin needs to resume a file.
    static std::map<std::string, std::shared_ptr<WavFileWriter>> writers;
    std::lock_guard<std::mutex> g(m);
    auto& w = writers[path];
    if (!w) w = std::make_shared<WavFileWriter>(path);
    return w;
}

bool WavFileWriter::Begin(const PcmFormat& format) {
    std::lock_guard<std::mutex> g(m_);
    const bool same = index_ > 0 && format.channels == format_.channels &&
                      format.sampleRate == format_.sampleRate && format.bits == format_.bits;
    if (same) {
        if (file_) return true;
        file_ = std::fopen(PathFor(base_, index_).c_str(), "r+b");
        if (file_) UseLargeBuffer(file_);
        // Resumes right behind the counted data: after 1000 data bytes, writing goes on at offset
        // 1044.
        if (file_ && std::fseek(file_, 44 + static_cast<long>(dataBytes_), SEEK_SET) == 0) return true;
        if (file_) std::fclose(file_);
        file_ = nullptr;
        // The file went away under us: start the next one rather than fail.
    }
    if (file_) {
        // The old file needs its sizes now, since later patches reach only the new one.
        PatchLocked();
        std::fclose(file_);
        file_ = nullptr;
    }
    const int next = index_ + 1;
    std::FILE* f = std::fopen(PathFor(base_, next).c_str(), "w+b");
    if (!f) return false;
    UseLargeBuffer(f);
    uint8_t header[44] = {};
    std::memcpy(header, "RIFF", 4);
    // The sizes of an empty file: 36 header bytes follow this field, and the data size stays 0.
    Put32(header + 4, 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    Put32(header + 16, 16);
    Put16(header + 20, 1);
    Put16(header + 22, static_cast<uint32_t>(format.channels));
    Put32(header + 24, static_cast<uint32_t>(format.sampleRate));
    Put32(header + 28, static_cast<uint32_t>(format.sampleRate * format.BlockAlign()));
    Put16(header + 32, static_cast<uint32_t>(format.BlockAlign()));
    Put16(header + 34, static_cast<uint32_t>(format.bits));
    std::memcpy(header + 36, "data", 4);
    if (std::fwrite(header, 1, sizeof header, f) != sizeof header) {
        std::fclose(f);
        return false;
    }
    // State changes only once the header is accepted, so after a failure the next attempt uses the
    // same index again.
    file_ = f;
    index_ = next;
    format_ = format;
    dataBytes_ = 0;
    full_ = false;
    return true;
}

void WavFileWriter::UseLargeBuffer(std::FILE* f) {
    if (ioBuffer_.empty()) ioBuffer_.resize(kIoBufferBytes);
    // setvbuf has to come before any other operation on the stream, so Begin calls this right
    // after fopen.
    std::setvbuf(f, ioBuffer_.data(), _IOFBF, ioBuffer_.size());
}

void WavFileWriter::WriteLocked(const uint8_t* data, uint32_t bytes) {
    if (!file_ || full_ || bytes == 0) return;
    // Subtracting avoids the overflow that adding to dataBytes_ could cause. A chunk that does not
    // fit is dropped whole, which keeps the data at whole frames.
    if (bytes > kMaxData - dataBytes_) {
        full_ = true;
        std::fprintf(stderr, "tunelume: %s reached the WAV size limit; the rest is not recorded\n",
                     PathFor(base_, index_).c_str());
        return;
    }
    const size_t n = std::fwrite(data, 1, bytes, file_);
    dataBytes_ += static_cast<uint32_t>(n);
}

void WavFileWriter::Write(const uint8_t* data, uint32_t bytes) {
    std::lock_guard<std::mutex> g(m_);
    WriteLocked(data, bytes);
}

void WavFileWriter::WriteSilence(uint64_t frames) {
    std::lock_guard<std::mutex> g(m_);
    if (!file_ || format_.BlockAlign() <= 0) return;
    // 8-bit WAV samples are unsigned with their middle at 0x80; wider ones are signed around 0. A
    // gap of 10000 frames goes out as 4096, 4096 and 1808.
    std::vector<uint8_t> chunk(static_cast<size_t>(format_.BlockAlign()) * 4096, format_.bits == 8 ? 0x80 : 0);
    while (frames > 0 && !full_) {
        const uint64_t n = std::min<uint64_t>(frames, 4096);
        WriteLocked(chunk.data(), static_cast<uint32_t>(n * format_.BlockAlign()));
        frames -= n;
    }
}

void WavFileWriter::PatchLocked() {
    if (!file_) return;
    uint8_t v[4];
    const long end = 44 + static_cast<long>(dataBytes_);
    // With 1000 data bytes, offset 4 receives 1036 and offset 40 receives 1000.
    Put32(v, 36 + dataBytes_);
    std::fseek(file_, 4, SEEK_SET);
    std::fwrite(v, 1, 4, file_);
    Put32(v, dataBytes_);
    std::fseek(file_, 40, SEEK_SET);
    std::fwrite(v, 1, 4, file_);
    // Sync leaves the file open, so the position must return to the end or the next write would
    // overwrite the data's start.
    std::fseek(file_, end, SEEK_SET);
    std::fflush(file_);
}

void WavFileWriter::Sync() {
    std::lock_guard<std::mutex> g(m_);
    PatchLocked();
}

void WavFileWriter::Finish() {
    std::lock_guard<std::mutex> g(m_);
    if (!file_) return;
    PatchLocked();
    std::fclose(file_);
    file_ = nullptr;
}

std::string WavFileWriter::CurrentPath() const {
    std::lock_guard<std::mutex> g(m_);
    return PathFor(base_, index_ == 0 ? 1 : index_);
}

}  // namespace tl
