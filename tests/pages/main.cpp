// The "Buttons" and "Display" pages, the sleep timer and the About box, in one offscreen process.
#include <QApplication>

#include "PagesTestSupport.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    failed += tl::test::RunButtonsPageTests(argc, argv);
    failed += tl::test::RunDisplayPageTests(argc, argv);
    failed += tl::test::RunSleepTimerDialogTests(argc, argv);
    failed += tl::test::RunAboutDialogTests(argc, argv);
    return failed == 0 ? 0 : 1;
}
