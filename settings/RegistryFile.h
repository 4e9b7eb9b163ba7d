#pragma once
// The registry file on disk (registry.reg in the config folder). Read once at start; written as a
// whole, atomically (temp file, flush, rename), when the settings are saved and at once for
// association backups.
//
// A file that cannot be read or understood is never silently overwritten: what could be
// understood is used, one notice goes to standard error, and before the next save the file is
// kept aside as "<path>.bad" (replacing an older one). If it cannot be kept aside, nothing is
// written.
//
// User-interface thread only.
#include <string>

#include "settings/Registry.h"

namespace tl {

class RegistryFile {
public:
    explicit RegistryFile(std::u16string path);
    RegistryFile();   // RegistryFilePath()

    // A missing file is an empty registry (first run). Returns false when the file exists but
    // could not be read or had lines that could not be understood.
    bool Load();
    // Writes the registry when it differs from what the file holds. False when it could not be
    // written (the previous file is then intact), or when Load was never called (so a file that
    // was never read cannot be replaced by accident).
    bool Save();

    Registry& Data() { return registry_; }
    const Registry& Data() const { return registry_; }
    const std::u16string& Path() const { return path_; }
    bool Damaged() const { return damaged_; }

private:
    std::u16string path_;
    Registry registry_;
    std::string onDisk_;     // the file's text as last read or written
    bool loaded_ = false;
    bool exists_ = false;
    bool damaged_ = false;
};

}  // namespace tl
