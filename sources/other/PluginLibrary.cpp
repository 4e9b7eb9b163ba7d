/*
 * Finds plug-in files beside the running program and turns each one into a loaded, initialised
 * library or into nothing. The folder name leads to a filtered, sorted list of paths, and each
 * path is then loaded and its table checked before init is called. An empty folder name simply
 * gives an empty list. The resulting object owns the library handle, and the table it points to is
 * usable only while that handle stays open.
 */
#include "sources/other/PluginLibrary.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace tl {

namespace {

// Every pointer must be set, even for abilities the plug-in does not flag, so callers test flags
// alone and never a pointer.
bool AllOperationsPresent(const DecoderPlugin& t) {
    // getFlags is called unconditionally right after init, so it is required like the rest.
    const void* ops[] = {
        reinterpret_cast<const void*>(t.init),          reinterpret_cast<const void*>(t.shutdown),
        reinterpret_cast<const void*>(t.getFlags),      reinterpret_cast<const void*>(t.getName),
        reinterpret_cast<const void*>(t.setEqualizer),  reinterpret_cast<const void*>(t.configure),
        reinterpret_cast<const void*>(t.getExtensionCount), reinterpret_cast<const void*>(t.getExtension),
        reinterpret_cast<const void*>(t.canOpen),       reinterpret_cast<const void*>(t.open),
        reinterpret_cast<const void*>(t.seek),          reinterpret_cast<const void*>(t.start),
        reinterpret_cast<const void*>(t.decode),        reinterpret_cast<const void*>(t.stop),
        reinterpret_cast<const void*>(t.close),         reinterpret_cast<const void*>(t.getStreamTags),
        reinterpret_cast<const void*>(t.getFileTags),   reinterpret_cast<const void*>(t.openStream),
        reinterpret_cast<const void*>(t.decodeStream),  reinterpret_cast<const void*>(t.closeStream),
    };
    return std::all_of(std::begin(ops), std::end(ops), [](const void* p) { return p != nullptr; });
}

// Owned by root or by us, and writable by nobody else: not by all, and by a group only when it
// is our own (a user's private group under umask 002).
bool TrustedOwnerOnly(const struct stat& st) {
    if ((st.st_mode & S_IWOTH) != 0) return false;
    // With our group, mode 0775 passes; with another group it fails, and 0777 fails for any group.
    if ((st.st_mode & S_IWGRP) != 0 && st.st_gid != getegid()) return false;
    return st.st_uid == 0 || st.st_uid == geteuid();
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path) {
    // RTLD_LOCAL: two plug-ins may well export the same names.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    auto refuse = [handle] {
        dlclose(handle);
        return nullptr;
    };
    auto entry = reinterpret_cast<MapGetDecoderFunc>(dlsym(handle, DECODER_PLUGIN_ENTRY));
    if (!entry) return refuse();
    const DecoderPlugin* table = entry();
    if (!table) return refuse();
    // The version comes before the other fields because they can be read by this layout only if it
    // matches.
    if (table->version != DECODER_PLUGIN_VERSION) return refuse();
    if (!AllOperationsPresent(*table)) return refuse();
    if (table->type != DECODER_PLUGIN_TYPE) return refuse();
    // Nothing after init can refuse, so refuse() never has to call shutdown.
    table->init();
    const int32_t flags = table->getFlags();
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(handle, table, flags));
}

PluginLibrary::~PluginLibrary() {
    // The shutdown code lives inside the library, so it has to run before the unload.
    table_->shutdown();
    dlclose(handle_);
}

std::string ProgramPluginFolder() {
    char buf[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || path[0] != '/') return {};
    // "/opt/player/app" gives "/opt/player", while "/app" gives "/" and not an empty name, which
    // would mean unknown.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::vector<std::string> PluginCandidates(const std::string& folder) {
    std::vector<std::string> out;
    if (folder.empty() || folder[0] != '/') return out;
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !TrustedOwnerOnly(st)) return out;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return out;
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // A bare ".so" is too short, "a.so" is taken and "a.SO" is not.
        if (name.size() <= 3 || name.compare(name.size() - 3, 3, ".so") != 0) continue;
        names.push_back(name);
    }
    closedir(dir);
    // std::string compares as unsigned bytes: the same order on every machine and locale.
    std::sort(names.begin(), names.end());
    // Keeps the root folder from giving "//a.so".
    const std::string base = folder == "/" ? std::string() : folder;
    for (const std::string& name : names) {
        std::string path = base + "/" + name;
        struct stat fs {};
        // stat follows links, so the tests apply to the target, and a dangling link is dropped.
        if (stat(path.c_str(), &fs) != 0 || S_ISDIR(fs.st_mode) || !TrustedOwnerOnly(fs)) continue;
        out.push_back(std::move(path));
    }
    return out;
}

}  // namespace tl
