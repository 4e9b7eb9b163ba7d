// The display's Qt tests, one class per concern, run in one offscreen process.
#include <QApplication>
#include <QTest>

#include "DisplayLayoutTest.h"
#include "DisplayReadoutsTest.h"
#include "PlayerDisplayPaintTest.h"
#include "PlayerDisplayRefreshTest.h"
#include "PlayerDisplayTapTest.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    {
        tl::test::DisplayLayoutTest t;
        failed += QTest::qExec(&t, argc, argv);
    }
    {
        tl::test::DisplayReadoutsTest t;
        failed += QTest::qExec(&t, argc, argv);
    }
    {
        tl::test::PlayerDisplayPaintTest t;
        failed += QTest::qExec(&t, argc, argv);
    }
    {
        tl::test::PlayerDisplayTapTest t;
        failed += QTest::qExec(&t, argc, argv);
    }
    {
        tl::test::PlayerDisplayRefreshTest t;
        failed += QTest::qExec(&t, argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
