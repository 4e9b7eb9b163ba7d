// The effect sheet's Qt tests, one class per concern, run in one offscreen process.
#include "EffectPagesTest.h"
#include "PresetsPageTest.h"
#include "SmallSliderTest.h"
#include "tests/support/QtTestMain.h"

int main(int argc, char** argv) {
    using namespace tl::test;
    return RunTestClasses<SmallSliderTest, EffectPagesTest, PresetsPageTest>(argc, argv);
}
