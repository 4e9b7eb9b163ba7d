#pragma once
// An opened media file as libavformat sees it: our own read and seek over one file descriptor,
// so a name is only ever a local file (never a protocol or a URL) and nothing else is opened on
// its behalf. Owns the demuxer context; destroying it closes everything.
#include <cstdint>
#include <memory>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tlav {

class AvInput {
public:
    // Opens `nativePath` and reads the container's header with only the demuxers of the formats
    // this plug-in plays. Null when the file cannot be read or is not one of them.
    static std::unique_ptr<AvInput> Open(const std::string& nativePath);
    ~AvInput();
    AvInput(const AvInput&) = delete;
    AvInput& operator=(const AvInput&) = delete;

    AVFormatContext* Context() const { return format_; }
    int64_t Size() const { return size_; }
    // Reads at an offset without moving the demuxer's place; the bytes read, fewer at the end.
    int64_t ReadAt(int64_t offset, uint8_t* buffer, int64_t count) const;

private:
    AvInput() = default;
    static int Read(void* opaque, uint8_t* buf, int size);
    static int64_t SeekTo(void* opaque, int64_t offset, int whence);

    int fd_ = -1;
    int64_t size_ = 0;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
};

}  // namespace tlav
