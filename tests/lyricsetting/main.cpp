// The lyrics setting page's and the font dialog's Qt tests, run in one offscreen process.
#include <QApplication>
#include <QTest>

#include "FontDialogTest.h"
#include "LyricsSettingPageTest.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    {
        tl::test::FontDialogTest t;
        failed += QTest::qExec(&t, argc, argv);
    }
    {
        tl::test::LyricsSettingPageTest t;
        failed += QTest::qExec(&t, argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
