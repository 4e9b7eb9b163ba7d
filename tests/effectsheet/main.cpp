// The effect sheet's Qt tests, one class per concern, run in one offscreen process.
#include <QApplication>
#include <QTest>

#include "EffectPagesTest.h"
#include "PresetsPageTest.h"
#include "SmallSliderTest.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    {
        tl::test::SmallSliderTest t;
        failed += QTest::qExec(&t, argc, argv);
    }
    {
        tl::test::EffectPagesTest t;
        failed += QTest::qExec(&t, argc, argv);
    }
    {
        tl::test::PresetsPageTest t;
        failed += QTest::qExec(&t, argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
