#pragma once
// The small file reader shared by the file sources and by the tag and format probes (which make
// private instances). Every operation runs under its own lock.
#include <cstdint>
#include <string>

#include "platform/Lock.h"

namespace tl {

class FileReader {
public:
    enum Origin { kBegin = 0, kCurrent = 1, kEnd = 2 };
    static constexpr int64_t kSeekFailed = 0x7FFFFFFFFFFFFFFF;

    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool Open(const std::u16string& path);
    void Close();
    bool IsOpen() const;
    // New position, or kSeekFailed when no file is open or the system refuses.
    int64_t Seek(int64_t offset, Origin origin);
    // True on success; at the end of the file it succeeds with 0 bytes. On failure LastError()
    // is the errno (0 would mean the data simply ended).
    bool Read(void* buffer, uint32_t count, uint32_t& bytesRead);
    int64_t Size();
    int LastError() const { return lastError_; }

private:
    mutable CountedLock lock_;
    int fd_ = -1;
    int lastError_ = 0;
};

}  // namespace tl
