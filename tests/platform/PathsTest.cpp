// Where settings and playlists live. Without HOME (a service, cron, "env -i") the folders still
// belong to the account, from the user database, and never fall back to a folder every user can
// write to, where another user could plant the files we read or make us write through a link.
#include "platform/Paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/Text.h"
#include "tests/support/EnvScope.h"

namespace tl {
namespace {

using test::EnvScope;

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
    if (home.rfind("/tmp", 0) != 0) {
        EXPECT_EQ(ConfigFolder().rfind(u"/tmp", 0), std::u16string::npos);
    }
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

// Every test that changes the folders' variables relies on getting the old values back.
TEST(Paths, EnvironmentScopesPutTheVariablesBack) {
    struct Case {
        const char* before;  // nullptr: not set
        const char* first;
        const char* second;
    } cases[] = {
        {"/was", "/one", "/two"}, {nullptr, "/one", nullptr}, {"/was", nullptr, "/two"}, {"", nullptr, nullptr},
    };
    const char* name = "TUNELUME_ENV_SCOPE_TEST";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before ? c.before : "(unset)");
        if (c.before) setenv(name, c.before, 1);
        else unsetenv(name);
        {
            EnvScope env;
            env.Set(name, c.first);
            env.Set(name, c.second);
            if (c.second) {
                EXPECT_STREQ(getenv(name), c.second);
            } else {
                EXPECT_EQ(getenv(name), nullptr);
            }
        }
        if (c.before) {
            EXPECT_STREQ(getenv(name), c.before);
        } else {
            EXPECT_EQ(getenv(name), nullptr);
        }
    }
    unsetenv(name);
}

}  // namespace
}  // namespace tl
