#pragma once
// The player as the window's and dialogs' tests meet it: a bridge over a real core (Null audio
// device) in a home folder of the test's own, its settings loaded.
#include <functional>
#include <memory>
#include <string_view>

#include "shell/window/PlayerBridge.h"
#include "tests/support/PlayerHome.h"

namespace tl::test {

struct BridgeRig {
    // `prepare` runs in the fresh home before the settings are read (a registry file to start from).
    explicit BridgeRig(std::string_view tag, PlayerHome::Desktop desktop = PlayerHome::kDesktopAsItIs,
                       const std::function<void(const PlayerHome&)>& prepare = {});

    PlayerHome home;
    std::unique_ptr<PlayerBridge> bridge;
};

}  // namespace tl::test
