/*
 * Adds a shown main window to the bridge rig.
 */
#include "tests/support/WindowRig.h"

#include <QTest>

namespace tl::test {

WindowRig::WindowRig(std::string_view tag, const std::function<void(const PlayerHome&)>& prepare)
    : BridgeRig(tag, PlayerHome::kDesktopAsItIs, prepare) {
    // The base has already loaded the bridge's settings when the window is built on it.
    window = std::make_unique<MainWindow>(*bridge);
    window->show();
}

bool WindowRig::Exposed() const { return QTest::qWaitForWindowExposed(window.get()); }

}  // namespace tl::test
