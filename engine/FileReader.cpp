/*
 * Reads one regular file at a time through a POSIX descriptor. Open has to succeed first: while
 * fd_ is -1, Seek returns kSeekFailed, Read fails with EBADF and Size gives 0. Seek and Read share
 * the descriptor's position but lock separately, so callers sharing a reader need their own lock
 * around the pair.
 */
#include "engine/FileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Text.h"

namespace tl {

FileReader::~FileReader() { Close(); }

bool FileReader::Open(const std::u16string& path) {
    LockGuard g(lock_);
    // The old file goes before the new one is tried, so a failed Open leaves the reader closed.
    if (fd_ >= 0) { ::close(fd_); fd_ = -1; }
    // Non-blocking, so a pipe or device named like a track cannot hold the open; only regular
    // files pass the check that follows, and reads then block as usual.
    int fd = ::open(PathToNative(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) { lastError_ = errno; return false; }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {   // existing regular files only
        lastError_ = EISDIR;
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    (void)posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    fd_ = fd;
    lastError_ = 0;
    return true;
}

void FileReader::Close() {
    LockGuard g(lock_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool FileReader::IsOpen() const {
    LockGuard g(lock_);
    return fd_ >= 0;
}

int64_t FileReader::Seek(int64_t offset, Origin origin) {
    LockGuard g(lock_);
    // kSeekFailed is the largest int64_t, not a negative number, so callers must compare with it.
    if (fd_ < 0) return kSeekFailed;
    int whence = origin == kBegin ? SEEK_SET : origin == kCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (r < 0) { lastError_ = errno; return kSeekFailed; }
    return static_cast<int64_t>(r);
}

bool FileReader::Read(void* buffer, uint32_t count, uint32_t& bytesRead) {
    LockGuard g(lock_);
    bytesRead = 0;
    if (fd_ < 0) { lastError_ = EBADF; return false; }
    auto* p = static_cast<uint8_t*>(buffer);
    // A read may deliver less than asked, so it repeats until count is reached. With 1000 bytes
    // left and count 4096, the next read returns 0 and the call succeeds with bytesRead 1000.
    while (bytesRead < count) {
        ssize_t r = ::read(fd_, p + bytesRead, count - bytesRead);
        if (r < 0) {
            if (errno == EINTR) continue;
            lastError_ = errno;
            return false;
        }
        if (r == 0) break;   // end of file: success with what arrived
        bytesRead += static_cast<uint32_t>(r);
    }
    lastError_ = 0;
    return true;
}

int64_t FileReader::Size() {
    LockGuard g(lock_);
    // 0 stands for no open file, a failed fstat and an empty file alike.
    if (fd_ < 0) return 0;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return 0;
    return static_cast<int64_t>(st.st_size);
}

}  // namespace tl
