// Where settings and playlists live. Without HOME (a service, cron, "env -i") the folders still
// belong to the account, from the user database, and never fall back to a folder every user can
// write to, where another user could plant the files we read or make us write through a link.
#include "platform/Paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Text.h"

namespace tl {
namespace {

// Sets or clears environment variables for one test and puts them back afterwards.
class EnvScope {
public:
    void Set(const char* name, const char* value) {
        Remember(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvScope() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    void Remember(const char* name) {
        const char* v = std::getenv(name);
        saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::string AccountHome() {
    struct passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

TEST(Paths, WithoutHomeTheFoldersComeFromTheUserDatabase) {
    const std::string home = AccountHome();
    ASSERT_FALSE(home.empty()) << "the test account has no entry";
    const std::string base = home == "/" ? "" : home;
    EnvScope env;
    env.Set("TUNELUME_HOME", nullptr);
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_DATA_HOME", nullptr);
    env.Set("HOME", nullptr);
    EXPECT_EQ(ConfigFolder(), PathFromNative(base + "/.config/tunelume"));
    EXPECT_EQ(DataFolder(), PathFromNative(base + "/.local/share/tunelume"));
    EXPECT_EQ(RegistryFilePath(), PathFromNative(base + "/.config/tunelume/registry.reg"));
    EXPECT_EQ(DefaultPlaylistPath(), PathFromNative(base + "/.local/share/tunelume/Cadenzo.m3u"));
    // An empty or relative HOME is no better than none.
    for (const char* bad : {"", "relative/home"}) {
        env.Set("HOME", bad);
        EXPECT_EQ(ConfigFolder(), PathFromNative(base + "/.config/tunelume")) << '"' << bad << '"';
    }
    if (home.rfind("/tmp", 0) != 0) EXPECT_EQ(ConfigFolder().rfind(u"/tmp", 0), std::u16string::npos);
}

TEST(Paths, EnvironmentChoosesTheFoldersWhenSet) {
    EnvScope env;
    env.Set("TUNELUME_HOME", nullptr);
    env.Set("HOME", "/home/someone");
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(ConfigFolder(), u"/home/someone/.config/tunelume");
    EXPECT_EQ(DataFolder(), u"/data/xdg/tunelume");
    env.Set("TUNELUME_HOME", "/portable");
    EXPECT_EQ(ConfigFolder(), u"/portable");
    EXPECT_EQ(DataFolder(), u"/portable");
}

}  // namespace
}  // namespace tl
