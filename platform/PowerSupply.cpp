/*
 * Decides between mains and battery by one pass over the supply folders, reading each one's type
 * and then the attribute that matters for it. Nothing is kept between calls, so every call sees
 * the current state.
 */
#include "platform/PowerSupply.h"

#include <dirent.h>

#include <cstdio>
#include <memory>

namespace tl {

namespace {

// The first line of a small attribute file, without its line end; empty when it cannot be read.
std::string ReadAttribute(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "re"), &std::fclose);
    if (!f) return {};
    char buf[64] = {};
    if (!std::fgets(buf, sizeof buf, f.get())) return {};
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

bool SysfsPowerSource::OnExternalPower() {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(root_.c_str()), &closedir);
    // Without the folder nothing can be told, which counts as external power.
    if (!dir) return true;
    bool sawMains = false, mainsOnline = false, discharging = false;
    while (dirent* e = readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string folder = root_ + "/" + name;
        const std::string type = ReadAttribute(folder + "/type");
        if (type == "Mains") {
            sawMains = true;
            if (ReadAttribute(folder + "/online") == "1") mainsOnline = true;
        } else if (type == "Battery") {
            if (ReadAttribute(folder + "/status") == "Discharging") discharging = true;
        }
    }
    // Any mains supply outweighs the batteries: one offline mains and a battery that reads "Full"
    // still give false.
    if (sawMains) return mainsOnline;
    return !discharging;
}

}  // namespace tl
