#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

namespace {

// Follows symbolic links to the file they finally name (which need not exist yet), so a link
// the user made stays a link and its destination gets the new contents.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string dest(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), dest.data(), dest.size());
        if (n <= 0 || static_cast<size_t>(n) >= dest.size()) return path;
        dest.resize(static_cast<size_t>(n));
        if (dest[0] != '/') {
            const size_t slash = path.rfind('/');
            dest = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + dest;
        }
        path = std::move(dest);
    }
    return path;
}

std::string FolderPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The permission bits a new file gets (0666 less the umask), read without changing the umask.
mode_t NewFileMode() {
    mode_t mask = 022;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f)) {
            unsigned m = 0;
            if (std::sscanf(line, "Umask: %o", &m) == 1) {
                mask = static_cast<mode_t>(m);
                break;
            }
        }
        std::fclose(f);
    }
    return 0666 & ~mask;
}

}  // namespace

bool WriteFileAtomically(const std::u16string& path, std::string_view bytes) {
    const std::string named = PathToNative(path);
    if (named.empty()) return false;
    const std::string target = FollowLinks(named);
    const std::string folder = FolderPart(target);
    // An unpredictable name, created exclusively: mkostemp opens with O_CREAT|O_EXCL, which also
    // refuses a link planted under that name.
    const size_t slash = target.rfind('/');
    std::string temp = folder + "/." + target.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // Keep the permissions of the file being replaced.
    struct stat st {};
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
    (void)fchmod(fd, mode);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) { ::close(fd); ::unlink(temp.c_str()); return false; }
        done += static_cast<size_t>(w);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) { ::unlink(temp.c_str()); return false; }
    {
        std::lock_guard<std::mutex> g(g_hookMutex);
        if (g_hook && !g_hook(temp)) { ::unlink(temp.c_str()); return false; }
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) { ::unlink(temp.c_str()); return false; }
    // The rename itself reaches the disk only with the folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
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
