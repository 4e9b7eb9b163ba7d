/*
 * Works out the config, data and program folders and offers helpers that split, join and create
 * '/' paths. EnvFolder makes the choice for the first two: the override variable, then the XDG
 * variable, then a folder under the home that HomeFolder finds. An empty result means no place is
 * known and passes on to the file paths built from it. Names are handled as native bytes here and
 * converted with PathFromNative and PathToNative where they enter or leave.
 */
#include "platform/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

#include "platform/Text.h"

namespace tl {

namespace {

// The account's home folder: $HOME, or the user database's entry when HOME is unset. Empty
// when neither knows one: a shared folder such as /tmp would let other users plant files there.
std::string HomeFolder() {
    // A relative HOME is passed over like an unset one, since its meaning would change with the
    // working directory.
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(static_cast<size_t>(size > 0 ? size : 16384));
    struct passwd pw {};
    struct passwd* found = nullptr;
    // ERANGE means the entry did not fit, so the buffer doubles and the lookup runs again, until
    // it has passed 1 MiB. After any other outcome found tells whether there is an entry.
    for (;;) {
        const int err = getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found);
        if (err != ERANGE || buf.size() > (1u << 20)) break;
        buf.resize(buf.size() * 2);
    }
    if (!found || !found->pw_dir || found->pw_dir[0] != '/') return {};
    return found->pw_dir;
}

std::u16string EnvFolder(const char* xdgVar, const char* homeFallback) {
    // The override is taken as it is, with no "/tunelume" added.
    if (const char* h = std::getenv("TUNELUME_HOME"); h && *h) return PathFromNative(h);
    std::string base;
    if (const char* x = std::getenv(xdgVar); x && *x == '/') {
        base = x;
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        // A home of "/" is dropped so that the result starts "/.config", not "//.config".
        base = (home == "/" ? std::string() : home) + homeFallback;
    }
    return PathFromNative(base + "/tunelume");
}

}  // namespace

std::u16string ConfigFolder() { return EnvFolder("XDG_CONFIG_HOME", "/.config"); }
std::u16string DataFolder() { return EnvFolder("XDG_DATA_HOME", "/.local/share"); }

std::u16string ProgramFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink writes no terminator; the byte held back in the call above leaves room for it.
    if (n <= 0) return u".";
    buf[n] = 0;
    return FolderOf(PathFromNative(buf));
}

// Empty, like their folders, when there is no home to keep them in: reading finds nothing and
// writing refuses.
std::u16string RegistryFilePath() {
    const std::u16string folder = ConfigFolder();
    return folder.empty() ? folder : folder + u"/registry.reg";
}
std::u16string DefaultPlaylistPath() {
    const std::u16string folder = DataFolder();
    return folder.empty() ? folder : folder + u"/Cadenzo.m3u";
}

bool EnsureFolder(const std::u16string& path) {
    std::string p = PathToNative(path);
    if (p.empty()) return false;
    // Starts at 1 so the leading '/' is never taken for a folder of its own: "/a/b" creates "/a",
    // then "/a/b".
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            std::string part = p.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    // EEXIST also comes back when a plain file has the name, so only this check proves that a
    // folder is there.
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::u16string FolderOf(const std::u16string& path) {
    auto pos = path.rfind(u'/');
    if (pos == std::u16string::npos) return {};
    // For "/song" the folder is the root itself; an empty string would mean that the path has no
    // folder.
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
    // At the root the working directory already ends in '/', so a second one is not added.
    if (!cwd.empty() && cwd.back() == u'/') return cwd + rel;
    return cwd + u"/" + rel;
}

}  // namespace tl
