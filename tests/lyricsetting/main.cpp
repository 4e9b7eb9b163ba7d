// The lyrics setting page's and the font dialog's Qt tests, run in one offscreen process.
#include "FontDialogTest.h"
#include "LyricsSettingPageTest.h"
#include "tests/support/QtTestMain.h"

int main(int argc, char** argv) {
    using namespace tl::test;
    return RunTestClasses<FontDialogTest, LyricsSettingPageTest>(argc, argv);
}
