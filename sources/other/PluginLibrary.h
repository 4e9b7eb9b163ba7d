#pragma once
// One accepted decoder plug-in: its library handle, its table and the flags read once after
// init. Destroying it shuts the plug-in down and unloads the library. Also the discovery of the
// candidate files.
//
// Threads: the thread that builds and destroys the engine (the user-interface thread).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sources/other/DecoderPlugin.h"

namespace tl {

class PluginLibrary {
public:
    // Loads the library at `path` (absolute) and accepts it when it exports the entry and the
    // entry returns a table with the right version, every operation present and the right type
    // (tested in that order); then calls init and reads the flags. Null when refused (the library
    // is unloaded again).
    static std::unique_ptr<PluginLibrary> Load(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const DecoderPlugin& Table() const { return *table_; }
    int32_t Flags() const { return flags_; }
    bool Has(int32_t flag) const { return (flags_ & flag) != 0; }

private:
    PluginLibrary(void* handle, const DecoderPlugin* table, int32_t flags)
        : handle_(handle), table_(table), flags_(flags) {}

    void* handle_;
    const DecoderPlugin* table_;
    int32_t flags_;
};

// The folder of the running program (from /proc/self/exe); empty when it cannot be told. Never
// the working folder.
std::string ProgramPluginFolder();

// The "*.so" files of `folder` that are not folders, as absolute paths in byte order of their
// names, so "the first wins" is the same on every machine. Nothing at all when the folder belongs
// to someone other than root or this user, or others may write to it (all users, or a group that
// is not ours); a file failing the same test is left out.
std::vector<std::string> PluginCandidates(const std::string& folder);

}  // namespace tl
