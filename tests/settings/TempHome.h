#pragma once
// A scratch folder for one test, used as TUNELUME_HOME and as the XDG folders, so tests never
// touch the real ones. Removed with its contents at the end of the test.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"

namespace tl::test {

class TempHome {
public:
    TempHome() {
        Save("TUNELUME_HOME");
        Save("XDG_CONFIG_HOME");
        Save("XDG_DATA_HOME");
        Save("XDG_DATA_DIRS");
        setenv("TUNELUME_HOME", (dir_ + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir_ + "/system").c_str(), 1);
    }
    ~TempHome() {
        for (auto& [name, value] : saved_) {
            if (value.has_value) setenv(name.c_str(), value.text.c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& Dir() const { return dir_; }

    static std::string ReadFile(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static void WriteFile(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

private:
    struct Saved { bool has_value = false; std::string text; };
    void Save(const char* name) {
        const char* v = std::getenv(name);
        saved_.emplace_back(name, Saved{v != nullptr, v ? v : ""});
    }

    const TempDir tmp_{"settings"};
    const std::string dir_ = tmp_.path();
    std::vector<std::pair<std::string, Saved>> saved_;
};

}  // namespace tl::test
