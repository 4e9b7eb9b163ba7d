/*
 * Checks the geometry that DisplayLayout works out from a screen's size and dpi: where the parts
 * of the display sit, which button a point hits, and how pixels convert to seek times and volumes
 * and back. Each test builds its own layouts, so no state passes between them. Expected numbers
 * are for a 240x320 screen at 96 dpi, apart from the landscape case and the doubled sizes. The
 * _data tables feed one row at a time to the test of the same name.
 */
#include "DisplayLayoutTest.h"

#include <QTest>

#include "skin/DisplayLayout.h"

namespace tl::test {
namespace {

// Size and dpi grow by the same factor, so factor 2 is the same layout at 192 dpi and its expected
// values are the 96 dpi ones doubled.
ScreenMetrics Screen(int factor) { return ScreenMetrics{240 * factor, 320 * factor, 96 * factor, 96 * factor}; }
QRect Times(int x, int y, int w, int h, int f) { return QRect(x * f, y * f, w * f, h * f); }

}  // namespace

void DisplayLayoutTest::tableRectangles_data() {
    QTest::addColumn<int>("factor");
    QTest::newRow("96 dpi") << 1;
    QTest::newRow("192 dpi") << 2;
}

void DisplayLayoutTest::tableRectangles() {
    QFETCH(int, factor);
    const int f = factor;
    const DisplayLayout l(Screen(f), true);
    QCOMPARE(l.window, Times(0, 0, 240, 268, f));
    QCOMPARE(l.panel, Times(5, 5, 231, 236, f));
    QCOMPARE(l.trackDigits[0], QPoint(10, 10) * f);
    QCOMPARE(l.trackDigits[1], QPoint(18, 10) * f);
    QCOMPARE(l.trackDigits[2], QPoint(26, 10) * f);
    QCOMPARE(l.trackNumber, Times(10, 10, 24, 15, f));
    // The steps are 8, 8, 4 and 8: the middle cell is half as wide as a digit.
    const int timeX[5] = {43, 51, 59, 63, 71};
    for (int i = 0; i < 5; ++i) QCOMPARE(l.timeCells[i], QPoint(timeX[i], 10) * f);
    QCOMPARE(l.time, Times(43, 10, 45, 15, f));
    QCOMPARE(l.repeatIcon, QPoint(91, 10) * f);
    QCOMPARE(l.shuffleIcon, QPoint(91, 18) * f);
    QCOMPARE(l.playOptions, Times(91, 10, 10, 15, f));
    QCOMPARE(l.peakMeter, Times(101, 10, 120, 5, f));
    QCOMPARE(l.peakLeft, Times(101, 10, 120, 2, f));
    // Two bars of height 2 with a gap of 1 between them fill the meter's height of 5.
    QCOMPARE(l.peakRight, Times(101, 13, 120, 2, f));
    QCOMPARE(l.formatLine, Times(101, 17, 120, 9, f));
    QCOMPARE(l.statusIcon, QPoint(10, 32) * f);
    QCOMPARE(l.statusArea, Times(10, 28, 9, 15, f));
    QCOMPARE(l.title, Times(34, 28, 192, 15, f));
    QCOMPARE(l.status, Times(34, 44, 192, 15, f));
    QCOMPARE(l.seekBar, Times(6, 48, 229, 4, f));
    QCOMPARE(l.seekBand, Times(6, 28, 229, 48, f));
    QCOMPARE(l.markTop, 53 * f);
    QCOMPARE(l.markWidth, 3 * f);
    QCOMPARE(l.markHeight, 5 * f);
    for (int i = 0; i < kDisplayButtonCount; ++i) QCOMPARE(l.buttons[i], Times(5 + 25 * i, 245, 25, 20, f));
    QCOMPARE(l.buttonRow, Times(5, 245, 175, 20, f));
    QCOMPARE(l.volumeSlider, Times(182, 245, 51, 20, f));
    QCOMPARE(l.knobWidth, 10 * f);
    QCOMPARE(l.volumeBar, Times(114, 28, 125, 15, f));
}

void DisplayLayoutTest::landscapeFollowsTheScreen() {
    // The window stays 52 shorter than the screen (240 - 52 = 188, upright 320 - 52 = 268) and the
    // buttons start 23 above its bottom (188 - 23 = 165). The slider keeps its x and width.
    const DisplayLayout l(ScreenMetrics{320, 240, 96, 96}, true);
    QCOMPARE(l.window, QRect(0, 0, 320, 188));
    QCOMPARE(l.panel, QRect(5, 5, 311, 156));
    QCOMPARE(l.title, QRect(34, 28, 272, 15));
    QCOMPARE(l.seekBar, QRect(6, 48, 309, 4));
    QCOMPARE(l.buttons[3], QRect(80, 165, 25, 20));
    QCOMPARE(l.volumeSlider, QRect(182, 165, 51, 20));
}

void DisplayLayoutTest::noSliderWithoutItsStrips() {
    const DisplayLayout l(Screen(1), false);
    QVERIFY(l.volumeSlider.isEmpty());
    QCOMPARE(l.knobWidth, 0);
    // With a slider, x 200 would be 13 of 41 px, or 31 %, so the 0 comes from its absence.
    QCOMPARE(l.VolumeAt(200), uint16_t(0));
    QCOMPARE(l.buttons[6], QRect(155, 245, 25, 20));  // the buttons stay
}

void DisplayLayoutTest::buttonHits_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("button");
    QTest::newRow("first corner") << QPoint(5, 245) << 0;
    // A button is 25 by 20, so 29 (5 + 24) and 264 (245 + 19) are its last column and row; x 30
    // already belongs to button 1.
    QTest::newRow("first far corner") << QPoint(29, 264) << 0;
    QTest::newRow("second") << QPoint(30, 245) << 1;
    QTest::newRow("last") << QPoint(179, 250) << 6;
    QTest::newRow("after the row") << QPoint(180, 250) << -1;
    QTest::newRow("before the row") << QPoint(4, 250) << -1;
    QTest::newRow("above") << QPoint(50, 244) << -1;
    QTest::newRow("below") << QPoint(50, 265) << -1;
}

void DisplayLayoutTest::buttonHits() {
    QFETCH(QPoint, at);
    QFETCH(int, button);
    QCOMPARE(DisplayLayout(Screen(1), true).ButtonAt(at), button);
}

void DisplayLayoutTest::seekTargets_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("target");
    // The target is (x - 6) * duration / 229, so here a pixel is worth 1000 ms and the last one,
    // 234, gives 228 * 1000 = 228000.
    QTest::newRow("bar's first pixel is the start") << 6 << qint64(229000) << qint64(0);
    QTest::newRow("100 px in") << 106 << qint64(229000) << qint64(100000);
    QTest::newRow("last pixel stays inside") << 234 << qint64(229000) << qint64(228000);
    QTest::newRow("long track, truncated") << 7 << qint64(10000000) << qint64(43668);
    QTest::newRow("no duration") << 106 << qint64(0) << qint64(0);
}

void DisplayLayoutTest::seekTargets() {
    QFETCH(int, x);
    QFETCH(qint64, duration);
    QFETCH(qint64, target);
    QCOMPARE(DisplayLayout(Screen(1), true).SeekTarget(x, duration), target);
}

void DisplayLayoutTest::volumeFromX_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("volume");
    QTest::newRow("slider's left edge") << 182 << 0;
    QTest::newRow("knob centred at the left") << 187 << 0;
    // The knob's centre travels 51 - 10 = 41 px from 182 + 5 = 187. At 207 that is 20 / 41, cut to
    // 48 %.
    QTest::newRow("middle") << 207 << 31456;  // 48 % of 65535, truncated
    QTest::newRow("knob centred at the right") << 228 << 65535;
    QTest::newRow("dragged far right") << 400 << 65535;
    QTest::newRow("dragged far left") << -50 << 0;
}

void DisplayLayoutTest::volumeFromX() {
    QFETCH(int, x);
    QFETCH(int, volume);
    QCOMPARE(int(DisplayLayout(Screen(1), true).VolumeAt(x)), volume);
}

void DisplayLayoutTest::knobAndFill() {
    const DisplayLayout l(Screen(1), true);
    QCOMPARE(l.KnobX(0), 182);
    // Half of the 41 px travel is 20.5, cut to 20, and 182 + 20 = 202.
    QCOMPARE(l.KnobX(50), 202);
    QCOMPARE(l.KnobX(100), 223);
    QCOMPARE(l.SeekFill(0, 1000), 0);
    QCOMPARE(l.SeekFill(1000, 0), 0);
    QCOMPARE(l.SeekFill(500, 1000), 114);
    QCOMPARE(l.SeekFill(1000, 1000), 229);
    // A position past the duration is held at the bar's full width.
    QCOMPARE(l.SeekFill(5000, 1000), 229);
}

void DisplayLayoutTest::markBoxes() {
    const DisplayLayout one(Screen(1), true);
    // The fill is 114 px and ends at 6 + 114 = 120; less half the mark's width (3 / 2 = 1) that is
    // 119.
    QCOMPARE(one.MarkBox(50000, 100000), QRect(119, 53, 3, 5));  // centred on the fill's end
    QCOMPARE(one.MarkBox(0, 100000), QRect(5, 53, 3, 5));
    QCOMPARE(one.MarkBox(500000, 100000), QRect(234, 53, 3, 5));
    // Without a duration the box starts at the bar's own left edge, not centred on it.
    QCOMPARE(one.MarkBox(50000, 0), QRect(6, 53, 3, 5));
    const DisplayLayout two(Screen(2), true);
    // The result is 238, not twice 119, because the halves are cut after scaling: the fill is 458
    // / 2 = 229 and half the mark is 3.
    QCOMPARE(two.MarkBox(50000, 100000), QRect(12 + 229 - 3, 106, 6, 10));
}

}  // namespace tl::test
