// The options sheet's Qt tests, one class per concern, run in one offscreen process.
#include "OptionsRulesTest.h"
#include "OptionsSheetTest.h"
#include "OptionsWindowTest.h"
#include "tests/support/QtTestMain.h"

int main(int argc, char** argv) {
    using namespace tl::test;
    return RunTestClasses<OptionsRulesTest, OptionsSheetTest, OptionsWindowTest>(argc, argv);
}
