#pragma once
// A folder of test plug-ins: copies of the variants the suite builds, each with its settings file
// and the log it writes (see TestPlugin.cpp).
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace tl::test {

class PluginFolder {
public:
    PluginFolder() : dir_("plugins") {}
    const std::string& path() const { return dir_.path(); }

    // Copies variant "good", "noentry", "nulltable", "version256", "type1" or "nulldecodestream"
    // in as name + ".so", with `settings` as its settings file.
    void Add(const std::string& name, const std::string& variant = "good", const std::string& settings = "") const;
    // A plain file (not a library) with this name.
    void AddFile(const std::string& name, const std::string& content) const { dir_.File(name, content); }
    void AddDir(const std::string& name) const { dir_.Dir(name); }

    // The lines the plug-in `name` logged; all: every plug-in's, as "name: line".
    std::vector<std::string> Log(const std::string& name) const;
    std::vector<std::string> AllLog() const { return Log("all"); }
    // How many of `name`'s lines start with `prefix`.
    int Count(const std::string& name, const std::string& prefix) const;
    void ClearLogs() const;

    std::string File(const std::string& rel, const std::string& content = "x") const { return dir_.File(rel, content); }

private:
    TempDir dir_;
};

}  // namespace tl::test
