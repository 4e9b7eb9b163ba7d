/*
 * Keeps a registry in memory together with the text last read from or written to its file. Load
 * must come first: it sets the flags by which Save decides whether to write and whether the old
 * file has to be renamed beforehand. Save turns the registry into text and compares that with the
 * remembered text to skip needless writes.
 */
#include "settings/RegistryFile.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "settings/RegistryText.h"

namespace tl {

namespace {
constexpr size_t kMaxRegistryBytes = 16u << 20;
}

RegistryFile::RegistryFile(std::u16string path) : path_(std::move(path)) {}
RegistryFile::RegistryFile() : RegistryFile(RegistryFilePath()) {}

bool RegistryFile::Load() {
    registry_ = Registry();
    onDisk_.clear();
    damaged_ = false;
    loaded_ = true;
    const std::string native = PathToNative(path_);
    struct stat st {};
    exists_ = ::stat(native.c_str(), &st) == 0;
    if (!exists_) return true;

    std::string text;
    if (!ReadWholeFile(path_, text, kMaxRegistryBytes)) {
        damaged_ = true;
        std::fprintf(stderr, "tunelume: cannot read the settings file %s; using defaults, it will be kept as %s.bad\n",
                     native.c_str(), native.c_str());
        return false;
    }
    RegistryParse parsed = ParseRegistryText(text);
    registry_ = std::move(parsed.registry);
    onDisk_ = std::move(text);
    if (parsed.badLine == 0) return true;
    damaged_ = true;
    std::fprintf(stderr, "tunelume: settings file %s, line %d: %s; that line is ignored and the file will be kept as %s.bad\n",
                 native.c_str(), parsed.badLine, parsed.problem.c_str(), native.c_str());
    return false;
}

bool RegistryFile::Save() {
    if (!loaded_) return false;
    std::string text = RegistryToText(registry_);
    if (exists_ && !damaged_ && text == onDisk_) return true;
    EnsureFolder(FolderOf(path_));
    if (damaged_ && exists_) {
        const std::string native = PathToNative(path_);
        const std::string bad = native + ".bad";
        // ENOENT means the file has gone since Load, so there is nothing to keep aside and the
        // save goes on.
        if (std::rename(native.c_str(), bad.c_str()) != 0 && errno != ENOENT) return false;
        damaged_ = false;
    }
    if (!WriteFileAtomically(path_, text)) return false;
    // Remembered only once the write has succeeded; earlier, the next Save could skip a text that
    // never reached the disk.
    onDisk_ = std::move(text);
    exists_ = true;
    damaged_ = false;
    return true;
}

}  // namespace tl
