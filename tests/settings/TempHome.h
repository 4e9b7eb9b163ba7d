#pragma once
// A scratch folder for one test, used as TUNELUME_HOME and as the XDG folders, so tests never
// touch the real ones. Removed with its contents at the end of the test.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

namespace tl::test {

class TempHome {
public:
    TempHome() {
        env_.Set("TUNELUME_HOME", dir_ + "/home");
        env_.Set("XDG_CONFIG_HOME", dir_ + "/config");
        env_.Set("XDG_DATA_HOME", dir_ + "/data");
        env_.Set("XDG_DATA_DIRS", dir_ + "/system");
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
    const TempDir tmp_{"settings"};
    const std::string dir_ = tmp_.path();
    EnvScope env_;
};

}  // namespace tl::test
