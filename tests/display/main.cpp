// The display's Qt tests, one class per concern, run in one offscreen process.
#include "DisplayLayoutTest.h"
#include "DisplayReadoutsTest.h"
#include "PlayerDisplayPaintTest.h"
#include "PlayerDisplayRefreshTest.h"
#include "PlayerDisplayTapTest.h"
#include "tests/support/QtTestMain.h"

int main(int argc, char** argv) {
    using namespace tl::test;
    return RunTestClasses<DisplayLayoutTest, DisplayReadoutsTest, PlayerDisplayPaintTest, PlayerDisplayTapTest,
                          PlayerDisplayRefreshTest>(argc, argv);
}
