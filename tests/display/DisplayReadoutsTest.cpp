/*
 * Checks the functions that turn playback values into what the display shows, such as seconds,
 * digit cells, text lines and a volume percentage, and the Marquee that scrolls a text too wide
 * for its room. The functions are compared directly, input against result. Marquee keeps state
 * between calls: Measure sets the cycle, Tick advances the offset and Reset clears the
 * measurement, so the order of calls matters in its tests.
 */
#include "DisplayReadoutsTest.h"

#include <QTest>

#include "skin/DisplayMarquee.h"
#include "skin/DisplayReadouts.h"

namespace tl::test {

void DisplayReadoutsTest::displayedSeconds_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<bool>("url");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("shown");
    // State 0 shows the duration, states 1 to 3 the position. Milliseconds are cut, not rounded:
    // 200999 gives 200.
    QTest::newRow("stopped shows the duration") << 0 << qint64(5000) << qint64(200999) << false << false << 200;
    QTest::newRow("stopped, reverse changes nothing") << 0 << qint64(5000) << qint64(200000) << false << true << 200;
    QTest::newRow("playing shows the position") << 1 << qint64(65999) << qint64(200000) << false << false << 65;
    QTest::newRow("paused likewise") << 2 << qint64(65000) << qint64(200000) << false << false << 65;
    QTest::newRow("preparing likewise") << 3 << qint64(1000) << qint64(200000) << false << false << 1;
    // The time left is 200000 - 150000 = 50000 ms, or 50 s. It is cut to whole seconds too, and a
    // position past the end gives 0 instead of a negative time.
    QTest::newRow("reverse shows the time left") << 1 << qint64(150000) << qint64(200000) << false << true << 50;
    QTest::newRow("reverse, half a second left") << 1 << qint64(199500) << qint64(200000) << false << true << 0;
    QTest::newRow("reverse, past the end") << 1 << qint64(203000) << qint64(200000) << false << true << 0;
    QTest::newRow("reverse never for a URL") << 1 << qint64(65000) << qint64(0) << true << true << 65;
    // Two minute digits end at 99:59, so the seconds wrap at 6000: 6600 - 6000 = 600, which reads
    // 10:00.
    QTest::newRow("110 minutes wrap to 10") << 1 << qint64(6600000) << qint64(7000000) << false << false << 600;
    QTest::newRow("99:59 is the last before the wrap") << 1 << qint64(5999999) << qint64(7000000) << false << false << 5999;
    QTest::newRow("100 minutes show 00:00") << 1 << qint64(6000000) << qint64(7000000) << false << false << 0;
    QTest::newRow("a negative position shows 0") << 1 << qint64(-3000) << qint64(7000000) << false << false << 0;
}

void DisplayReadoutsTest::displayedSeconds() {
    QFETCH(int, state);
    QFETCH(qint64, position);
    QFETCH(qint64, duration);
    QFETCH(bool, url);
    QFETCH(bool, reverse);
    QFETCH(int, shown);
    QCOMPARE(DisplayedSeconds(state, position, duration, url, reverse), shown);
}

void DisplayReadoutsTest::timeCells() {
    using Cells = std::array<int, 5>;
    // The middle cell is 10 whatever the time, between two minute digits and two second digits;
    // 125 s is 02:05.
    QCOMPARE(TimeCells(0), (Cells{0, 0, 10, 0, 0}));
    QCOMPARE(TimeCells(125), (Cells{0, 2, 10, 0, 5}));
    QCOMPARE(TimeCells(600), (Cells{1, 0, 10, 0, 0}));
    QCOMPARE(TimeCells(5999), (Cells{9, 9, 10, 5, 9}));
}

void DisplayReadoutsTest::trackCells() {
    using Cells = std::array<int, 3>;
    // The index counts from 0 and the shown number from 1, so -1 comes out as 000 and 41 as 042.
    QCOMPARE(TrackCells(-1), (Cells{0, 0, 0}));
    QCOMPARE(TrackCells(0), (Cells{0, 0, 1}));
    QCOMPARE(TrackCells(41), (Cells{0, 4, 2}));
    QCOMPARE(TrackCells(998), (Cells{9, 9, 9}));
    QCOMPARE(TrackCells(999), (Cells{0, 0, 0}));  // track 1000
    QCOMPARE(TrackCells(1000), (Cells{0, 0, 1}));
    // Adding 1 overflows a signed 32-bit int, so the sum needs a wider or unsigned type:
    // 2147483648 ends in 648.
    QCOMPARE(TrackCells(2147483647), (Cells{6, 4, 8}));
}

void DisplayReadoutsTest::statusCells() {
    QCOMPARE(StatusCell(0), 0);
    QCOMPARE(StatusCell(1), 1);
    QCOMPARE(StatusCell(2), 2);
    QCOMPARE(StatusCell(3), 3);
    // Values outside 0 to 3 fall back to cell 0.
    QCOMPARE(StatusCell(4), 0);
    QCOMPARE(StatusCell(-1), 0);
}

void DisplayReadoutsTest::formatLine() {
    // The rate is cut to whole kHz, 44100 to 44 and 22050 to 22. Six channels read STEREO just as
    // two do.
    QCOMPARE(FormatLineText(128, 44100, 2), QStringLiteral("128 kbps 44 kHz STEREO"));
    QCOMPARE(FormatLineText(64, 22050, 1), QStringLiteral("64 kbps 22 kHz MONO"));
    QCOMPARE(FormatLineText(1411, 48000, 6), QStringLiteral("1411 kbps 48 kHz STEREO"));
    // A zero rate or channel count blanks the whole line, even with a bit rate given.
    QVERIFY(FormatLineText(128, 0, 2).isEmpty());
    QVERIFY(FormatLineText(128, 44100, 0).isEmpty());
}

void DisplayReadoutsTest::statusLine() {
    QCOMPARE(StatusLineText(2, 0, QStringLiteral("x")), QStringLiteral("Connecting..."));
    QCOMPARE(StatusLineText(3, 42, QStringLiteral("x")), QStringLiteral("Buffering...   42%"));
    // Phase 4 passes the title through, while phases 0 and 1 give an empty line even though a
    // title is supplied.
    QCOMPARE(StatusLineText(4, 0, QStringLiteral("Band - Song")), QStringLiteral("Band - Song"));
    QVERIFY(StatusLineText(1, 0, QStringLiteral("x")).isEmpty());
    QVERIFY(StatusLineText(0, 0, QStringLiteral("x")).isEmpty());
}

void DisplayReadoutsTest::volumePercent() {
    QCOMPARE(VolumePercent(0xFFFFFFFFu), 100);
    QCOMPARE(VolumePercent(0), 0);
    QCOMPARE(VolumePercent(0x0000FFFFu), 100);   // the louder channel counts
    // Each 16-bit half is one channel. 32768 * 100 / 65535 is just over 50, while 32767 falls just
    // short and is cut to 49.
    QCOMPARE(VolumePercent(0x80000000u), 50);
    QCOMPARE(VolumePercent(0x00007FFFu), 49);    // whole percent, truncated
}

void DisplayReadoutsTest::marqueeScrollsFromTheSecondTickAndWraps() {
    Marquee m;
    // The text is 250 wide, the room 192 and the gap 25, so a cycle is 250 + 25 = 275. Measure
    // returns true when the measurements are new.
    QVERIFY(m.Measure(250, 192, 25));
    QVERIFY(m.Scrolls());
    QCOMPARE(m.Cycle(), 275);
    QVERIFY(!m.Tick(true, 8));  // the first tick leaves the start readable
    QCOMPARE(m.Offset(), 0);
    QVERIFY(m.Tick(true, 8));
    QCOMPARE(m.Offset(), 8);
    // Drawing again with the same text keeps going.
    QVERIFY(!m.Measure(250, 192, 25));
    QCOMPARE(m.Offset(), 8);
    // 33 steps of 8 add 264 to the 8 already reached, which is the last offset below the cycle.
    for (int i = 0; i < 33; ++i) QVERIFY(m.Tick(true, 8));
    QCOMPARE(m.Offset(), 272);
    QVERIFY(m.Tick(true, 8));
    QCOMPARE(m.Offset(), 5);  // 280 wraps at the cycle of 275
}

void DisplayReadoutsTest::marqueeHoldsStill() {
    Marquee fits;
    fits.Measure(150, 192, 25);
    QVERIFY(!fits.Scrolls());
    for (int i = 0; i < 5; ++i) QVERIFY(!fits.Tick(true, 8));
    QCOMPARE(fits.Offset(), 0);

    Marquee held;
    held.Measure(250, 192, 25);
    // Ticks that may not move still use up the starting pause.
    for (int i = 0; i < 5; ++i) QVERIFY(!held.Tick(false, 8));
    QCOMPARE(held.Offset(), 0);
    QVERIFY(held.Tick(true, 8));  // allowed again: moves at once, the pause is over
    QCOMPARE(held.Offset(), 8);
}

void DisplayReadoutsTest::marqueeRestartsForAnotherText() {
    Marquee m;
    m.Measure(250, 192, 25);
    m.Tick(true, 8);
    m.Tick(true, 8);
    m.Tick(true, 8);
    QCOMPARE(m.Offset(), 16);
    QVERIFY(m.Measure(300, 192, 25));
    QCOMPARE(m.Offset(), 0);
    QCOMPARE(m.Cycle(), 325);
    QVERIFY(!m.Tick(true, 8));  // a new text waits a tick again
    QVERIFY(m.Tick(true, 8));
    QCOMPARE(m.Offset(), 8);
    m.Reset();
    QCOMPARE(m.Cycle(), 0);
    // Reset forgets the widths as well; without it, measuring the same 300 again would return
    // false.
    QVERIFY(m.Measure(300, 192, 25));
}

}  // namespace tl::test
