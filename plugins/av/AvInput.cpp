#include "plugins/av/AvInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tlav {

namespace {
constexpr int kIoBufferBytes = 64 * 1024;
// How much of a file the demuxer may read to find its streams: enough for cover art ahead of the
// audio in an MP4, little enough that a hostile file cannot make it read (and keep) much more.
constexpr int64_t kProbeBytes = 4 * 1024 * 1024;
// The container families of flac, opus, m4a and aac files, by libavformat's demuxer names.
constexpr const char* kDemuxers = "flac,ogg,mov,mp4,m4a,aac";

// A demuxer never opens another file for us (MP4 data references, playlists).
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }
}  // namespace

int AvInput::Read(void* opaque, uint8_t* buf, int size) {
    auto* self = static_cast<AvInput*>(opaque);
    for (;;) {
        const ssize_t n = ::read(self->fd_, buf, static_cast<size_t>(size));
        if (n > 0) return static_cast<int>(n);
        if (n == 0) return AVERROR_EOF;
        if (errno != EINTR) return AVERROR(errno);
    }
}

int64_t AvInput::SeekTo(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<AvInput*>(opaque);
    if (whence & AVSEEK_SIZE) return self->size_;
    whence &= ~AVSEEK_FORCE;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
    const off_t r = ::lseek(self->fd_, static_cast<off_t>(offset), whence);
    return r < 0 ? AVERROR(errno) : static_cast<int64_t>(r);
}

std::unique_ptr<AvInput> AvInput::Open(const std::string& nativePath) {
    if (nativePath.empty()) return nullptr;
    std::unique_ptr<AvInput> in(new AvInput());
    // Not blocking: opening a pipe no one writes to would wait for ever.
    in->fd_ = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in->fd_ < 0) return nullptr;
    struct stat st{};
    // Only a plain file: a pipe or a device could block a reader for ever.
    if (::fstat(in->fd_, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    ::fcntl(in->fd_, F_SETFL, ::fcntl(in->fd_, F_GETFL) & ~O_NONBLOCK);
    in->size_ = static_cast<int64_t>(st.st_size);

    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (!buffer) return nullptr;
    in->io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, in.get(), &AvInput::Read, nullptr, &AvInput::SeekTo);
    if (!in->io_) {
        av_free(buffer);
        return nullptr;
    }
    AVFormatContext* fmt = avformat_alloc_context();
    if (!fmt) return nullptr;
    fmt->pb = in->io_;
    fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    fmt->probesize = kProbeBytes;
    fmt->format_probesize = kProbeBytes;
    fmt->io_open = RefuseOpen;
    fmt->format_whitelist = av_strdup(kDemuxers);
    fmt->codec_whitelist = av_strdup("flac,opus,aac,aac_fixed,alac");
    fmt->protocol_whitelist = av_strdup("file");
    // On failure the context is freed and nulled; the I/O context stays ours.
    if (avformat_open_input(&fmt, nullptr, nullptr, nullptr) < 0) return nullptr;
    in->format_ = fmt;
    return in;
}

int64_t AvInput::ReadAt(int64_t offset, uint8_t* buffer, int64_t count) const {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, buffer + done, static_cast<size_t>(count - done), static_cast<off_t>(offset + done));
        if (n > 0) {
            done += n;
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    return done;
}

AvInput::~AvInput() {
    if (format_) avformat_close_input(&format_);
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tlav
