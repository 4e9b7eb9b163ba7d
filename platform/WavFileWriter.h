#pragma once
// The file behind the WavFile device. One writer per path lives for the whole process, so every
// track played while the format stays the same lands in one file; an open with another format
// starts PATH.2.wav, PATH.3.wav, ... The RIFF and data sizes are patched whenever a device
// closes or resets, so the file is valid from then on.
//
// Threads: every operation takes the writer's own lock.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"

namespace tl {

class WavFileWriter {
public:
    explicit WavFileWriter(std::string basePath) : base_(std::move(basePath)) {}
    ~WavFileWriter() { Finish(); }
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // The process's writer for a path.
    static std::shared_ptr<WavFileWriter> ForPath(const std::string& path);

    // Continues the current file when the format matches, else starts the next file.
    bool Begin(const PcmFormat& format);
    void Write(const uint8_t* data, uint32_t bytes);
    void WriteSilence(uint64_t frames);
    // Patches the sizes and closes the file (Begin with the same format reopens it).
    void Finish();
    // Patches the sizes and flushes, leaving the file open.
    void Sync();
    std::string CurrentPath() const;

private:
    void PatchLocked();
    void WriteLocked(const uint8_t* data, uint32_t bytes);
    void UseLargeBuffer(std::FILE* f);

    const std::string base_;
    mutable std::mutex m_;
    // Given to stdio so the data goes out in large writes instead of page-sized ones; declared
    // before file_ and only replaced while no file is open.
    std::vector<char> ioBuffer_;
    std::FILE* file_ = nullptr;
    int index_ = 0;          // 0 before the first file; 1 is PATH itself, n is PATH.n.wav
    PcmFormat format_;
    uint32_t dataBytes_ = 0;
    bool full_ = false;      // the RIFF size limit was reached; further data is dropped
};

}  // namespace tl
