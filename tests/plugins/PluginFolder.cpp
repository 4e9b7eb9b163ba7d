/*
 * Fills a temporary folder with copies of the built test plug-ins and reads back what they log.
 * Add copies a library under a chosen name, and the .log file of that name is what Log and Count
 * read.
 */
#include "tests/plugins/PluginFolder.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tl::test {

void PluginFolder::Add(const std::string& name, const std::string& variant, const std::string& settings) const {
    namespace fs = std::filesystem;
    const fs::path from = fs::path(TL_TEST_PLUGIN_DIR) / (variant + ".so");
    const fs::path to = fs::path(path()) / (name + ".so");
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
    // Without settings nothing is written, so a .cfg from an earlier Add stays.
    if (!settings.empty()) dir_.File(name + ".cfg", settings);
}

std::vector<std::string> PluginFolder::Log(const std::string& name) const {
    std::vector<std::string> lines;
    // A missing log gives no lines and no error.
    std::ifstream in(path() + "/" + name + ".log");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

int PluginFolder::Count(const std::string& name, const std::string& prefix) const {
    int n = 0;
    // Searching back from position 0 matches only at the start of the line.
    for (const auto& l : Log(name)) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

void PluginFolder::ClearLogs() const {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(path()))
        if (e.path().extension() == ".log") fs::remove(e.path());
}

}  // namespace tl::test
