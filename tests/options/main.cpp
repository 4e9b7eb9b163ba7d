// The options sheet's Qt tests, one class per concern, run in one offscreen process.
#include <QApplication>
#include <QTest>

#include "OptionsRulesTest.h"
#include "OptionsSheetTest.h"
#include "OptionsWindowTest.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    {
        tl::test::OptionsRulesTest t;
        failed += QTest::qExec(&t, argc, argv);
    }
    {
        tl::test::OptionsSheetTest t;
        failed += QTest::qExec(&t, argc, argv);
    }
    {
        tl::test::OptionsWindowTest t;
        failed += QTest::qExec(&t, argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
