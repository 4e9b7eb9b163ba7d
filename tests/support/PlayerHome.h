#pragma once
// A home folder of the test's own for the player: TUNELUME_HOME names it and the sound goes to the
// Null device, so nothing reads or writes the user's settings or plays aloud. The variables are
// put back when it goes.
#include <string_view>

#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

namespace tl::test {

class PlayerHome : public TempDir {
public:
    enum Desktop { kDesktopAsItIs, kDesktopInside };
    // kDesktopInside also puts the desktop's folders (XDG data, config and shared data) inside, as
    // data/, config/ and shared/, for what reads or writes associations and menu entries.
    explicit PlayerHome(std::string_view tag, Desktop desktop = kDesktopAsItIs);

private:
    EnvScope env_;
};

}  // namespace tl::test
