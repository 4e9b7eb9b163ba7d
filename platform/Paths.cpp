#include "platform/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Text.h"

namespace tl {

namespace {

std::u16string EnvFolder(const char* xdgVar, const char* homeFallback) {
    if (const char* h = std::getenv("TUNELUME_HOME"); h && *h) return PathFromNative(h);
    std::string base;
    if (const char* x = std::getenv(xdgVar); x && *x == '/') {
        base = x;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + homeFallback;
    }
    return PathFromNative(base + "/tunelume");
}

}  // namespace

std::u16string ConfigFolder() { return EnvFolder("XDG_CONFIG_HOME", "/.config"); }
std::u16string DataFolder() { return EnvFolder("XDG_DATA_HOME", "/.local/share"); }

std::u16string ProgramFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return u".";
    buf[n] = 0;
    return FolderOf(PathFromNative(buf));
}

std::u16string RegistryFilePath() { return ConfigFolder() + u"/registry.reg"; }
std::u16string DefaultPlaylistPath() { return DataFolder() + u"/Cadenzo.m3u"; }

bool EnsureFolder(const std::u16string& path) {
    std::string p = PathToNative(path);
    if (p.empty()) return false;
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            std::string part = p.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::u16string FolderOf(const std::u16string& path) {
    auto pos = path.rfind(u'/');
    if (pos == std::u16string::npos) return {};
    if (pos == 0) return u"/";
    return path.substr(0, pos);
}

std::u16string FileNameOf(const std::u16string& path) {
    auto pos = path.rfind(u'/');
    return pos == std::u16string::npos ? path : path.substr(pos + 1);
}

bool IsAbsolutePath(const std::u16string& path) { return !path.empty() && path[0] == u'/'; }

std::u16string AbsoluteFromCwd(const std::u16string& path) {
    if (IsAbsolutePath(path) || path.empty()) return path;
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return path;
    std::u16string cwd = PathFromNative(buf);
    std::u16string rel = path;
    while (rel.rfind(u"./", 0) == 0) rel.erase(0, 2);
    if (!cwd.empty() && cwd.back() == u'/') return cwd + rel;
    return cwd + u"/" + rel;
}

}  // namespace tl
