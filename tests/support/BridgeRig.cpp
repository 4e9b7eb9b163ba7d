/*
 * Builds the home first, lets the caller fill it, then makes a bridge and loads its settings.
 */
#include "tests/support/BridgeRig.h"

namespace tl::test {

BridgeRig::BridgeRig(std::string_view tag, PlayerHome::Desktop desktop,
                     const std::function<void(const PlayerHome&)>& prepare)
    : home(tag, desktop) {
    if (prepare) prepare(home);
    bridge = std::make_unique<PlayerBridge>();
    bridge->LoadSettings();
}

}  // namespace tl::test
