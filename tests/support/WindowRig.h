#pragma once
// The main window shown over a bridge rig (a real core on the Null device, a home of its own).
#include <functional>
#include <memory>
#include <string_view>

#include "shell/window/MainWindow.h"
#include "tests/support/BridgeRig.h"

namespace tl::test {

struct WindowRig : BridgeRig {
    explicit WindowRig(std::string_view tag, const std::function<void(const PlayerHome&)>& prepare = {});

    // Waits until the window is on screen; false when it never is.
    bool Exposed() const;

    std::unique_ptr<MainWindow> window;   // goes before the bridge it shows
};

}  // namespace tl::test
