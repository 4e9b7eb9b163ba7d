#include "platform/AtomicFile.h"

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Text.h"

namespace tl {

namespace {
std::mutex g_hookMutex;
std::function<bool(const std::string&)> g_hook;
}  // namespace

void SetAtomicWriteHookForTest(std::function<bool(const std::string&)> hook) {
    std::lock_guard<std::mutex> g(g_hookMutex);
    g_hook = std::move(hook);
}

bool WriteFileAtomically(const std::u16string& path, std::string_view bytes) {
    const std::string target = PathToNative(path);
    if (target.empty()) return false;
    std::string temp = target + ".tmp-" + std::to_string(getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Keep the permissions of the file being replaced.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) (void)fchmod(fd, st.st_mode & 07777);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w <= 0) { ::close(fd); ::unlink(temp.c_str()); return false; }
        done += static_cast<size_t>(w);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) { ::unlink(temp.c_str()); return false; }
    {
        std::lock_guard<std::mutex> g(g_hookMutex);
        if (g_hook && !g_hook(temp)) { ::unlink(temp.c_str()); return false; }
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) { ::unlink(temp.c_str()); return false; }
    return true;
}

bool ReadWholeFile(const std::u16string& path, std::string& out, size_t maxBytes) {
    out.clear();
    // Non-blocking so that a pipe named like the file cannot hang the open; it is refused below.
    int fd = ::open(PathToNative(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) { ::close(fd); return false; }
    char buf[65536];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) { ::close(fd); return false; }
        if (r == 0) break;
        if (out.size() + static_cast<size_t>(r) > maxBytes) { ::close(fd); return false; }
        out.append(buf, static_cast<size_t>(r));
    }
    ::close(fd);
    return true;
}

}  // namespace tl
