/*
 * Points the player's environment variables at the temporary folder.
 */
#include "tests/support/PlayerHome.h"

namespace tl::test {

// env_ goes before the TempDir base, so the variables are restored before the folder is removed.
PlayerHome::PlayerHome(std::string_view tag, Desktop desktop) : TempDir(tag) {
    env_.Set("TUNELUME_HOME", path());
    env_.Set("TUNELUME_AUDIO", "null");
    if (desktop == kDesktopInside) {
        env_.Set("XDG_DATA_HOME", Dir("data"));
        env_.Set("XDG_CONFIG_HOME", Dir("config"));
        env_.Set("XDG_DATA_DIRS", Dir("shared"));
    }
}

}  // namespace tl::test
