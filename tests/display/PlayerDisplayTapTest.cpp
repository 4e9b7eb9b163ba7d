/*
 * Sends stylus events to a PlayerDisplay at given pixels and checks what reaches the fake model:
 * commands posted, seeks, volumes set and settings toggled. Presses, moves and lifts are delivered
 * at once and in order, so the model can be inspected between them. Many points lie on the first
 * or last pixel of an area, to pin down where it reacts. The widget is never shown; where looks
 * matter, it is grabbed.
 */
#include "PlayerDisplayTapTest.h"

#include <QTest>

#include "FakeDisplayModel.h"
#include "Pen.h"
#include "TestSkin.h"
#include "skin/PlayerDisplay.h"

namespace tl::test {
namespace {

// Scale 1, so the points tapped are layout coordinates.
const ScreenMetrics kScreen{240, 320, 96, 96};

// Nothing the model records has changed since `before`.
bool Untouched(const FakeDisplayModel& m, const FakeDisplayModel& before) {
    // Compares the recorded calls and also the two values a tap can change directly, time
    // direction and volume. `before` has to be a copy taken ahead of the taps.
    return m.commands == before.commands && m.seeks == before.seeks && m.volumesSet == before.volumesSet &&
           m.drawPeekSet == before.drawPeekSet && m.timeReverse == before.timeReverse && m.volume == before.volume;
}

}  // namespace

void PlayerDisplayTapTest::buttonsPostTheirCommands_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("command");
    // In screen order from left to right; the row number is also the button's position, so this
    // list and the names must stay in step.
    const int ids[7] = {40018, 40027, 40036, 40037, 40074, 40075, 40038};
    const char* names[7] = {"Open File", "Play/Pause", "Stop", "Previous", "Rew", "FF", "Next"};
    for (int i = 0; i < 7; ++i) QTest::newRow(names[i]) << i << ids[i];
}

void PlayerDisplayTapTest::buttonsPostTheirCommands() {
    QFETCH(int, button);
    QFETCH(int, command);
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    // The middle of the button: button 2 spans x 55 to 79, and 5 + 50 + 12 = 67.
    const QPoint at(5 + 25 * button + 12, 255);
    PenDown(d, at);
    QVERIFY(m.commands.empty());  // nothing until the stylus lifts
    // 5 px right and 3 px down is still inside the 25 x 20 button, so a small slip of the stylus
    // must not cancel the press.
    PenMove(d, at + QPoint(5, 3));
    PenUp(d, at + QPoint(5, 3));
    QCOMPARE(m.commands, std::vector<uint16_t>{uint16_t(command)});
    PenUp(d, at);  // a stray lift afterwards fires nothing more
    QCOMPARE(m.commands.size(), size_t(1));
}

void PlayerDisplayTapTest::pressSlidOffPostsNothing() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    PenDown(d, QPoint(40, 255));    // Play/Pause
    PenMove(d, QPoint(40, 200));
    PenUp(d, QPoint(40, 200));
    QVERIFY(m.commands.empty());
    PenDown(d, QPoint(40, 255));
    PenMove(d, QPoint(60, 255));    // onto Stop: still only Play/Pause is held, and it looks released
    PenUp(d, QPoint(60, 255));
    QVERIFY(m.commands.empty());
    // Two abandoned presses must leave nothing behind: a clean tap now posts exactly one command.
    Tap(d, QPoint(40, 255));
    QCOMPARE(m.commands, std::vector<uint16_t>{40027});
}

void PlayerDisplayTapTest::pressSlidOffAndBackPosts() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    PenDown(d, QPoint(170, 250));  // Next
    PenMove(d, QPoint(120, 120));
    // Back on the button at its bottom row, 245 + 20 - 1 = 264, one pixel in from its left edge at
    // 155.
    PenMove(d, QPoint(156, 264));
    PenUp(d, QPoint(156, 264));
    QCOMPARE(m.commands, std::vector<uint16_t>{40038});
}

void PlayerDisplayTapTest::timeTapTogglesReverse() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    Tap(d, QPoint(44, 11));
    QVERIFY(m.timeReverse);
    // The readout covers x 43 to 87 and y 10 to 24, so this is its last pixel.
    Tap(d, QPoint(87, 24));
    QVERIFY(!m.timeReverse);
    Tap(d, QPoint(88, 11));  // just right of the readout
    QVERIFY(!m.timeReverse);
    QVERIFY(m.commands.empty() && m.seeks.empty());
}

void PlayerDisplayTapTest::peakTapTogglesTheMeter() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    m.drawPeek = true;
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    d.SetPeaks(80, 80);
    // 80 % of 120 px is 96 px, in a row 2 px tall.
    QCOMPARE(CountColor(Grab(d), QRect(101, 10, 120, 5), kPeekLColor), 96 * 2);
    Tap(d, QPoint(150, 12));
    QCOMPARE(m.drawPeekSet, std::vector<bool>{false});
    QCOMPARE(Mismatch(Grab(d), QRect(101, 10, 120, 5), kLightGrey), QString());
    // The meter's last pixel, 101 + 120 - 1 and 10 + 5 - 1. The tap must work while the meter is
    // off and nothing is drawn there.
    Tap(d, QPoint(220, 14));
    QCOMPARE(m.drawPeekSet, (std::vector<bool>{false, true}));
    // Back on, the old levels are gone until the next ones arrive.
    QCOMPARE(Mismatch(Grab(d), QRect(101, 10, 120, 5), kLightGrey), QString());
    d.SetPeaks(50, 0);
    QCOMPARE(CountColor(Grab(d), QRect(101, 10, 120, 5), kPeekLColor), 60 * 2);
    Tap(d, QPoint(150, 15));  // below the meter: the format line, nothing happens
    QCOMPARE(m.drawPeekSet.size(), size_t(2));
}

void PlayerDisplayTapTest::titleTapSeeks() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    m.text = QStringLiteral("Song");
    // The bar is 229 px wide, so one pixel stands for 1000 ms and the targets can be read off: x
    // 106 is 100 px past the bar's start at 6.
    m.duration = 229000;
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    Tap(d, QPoint(106, 30));  // on the title line, 100 px into the bar
    QCOMPARE(m.seeks, std::vector<int64_t>{100000});
    Tap(d, QPoint(106, 75));  // the band's last row
    Tap(d, QPoint(106, 76));  // below it: nothing
    Tap(d, QPoint(106, 27));  // above the title: nothing
    QCOMPARE(m.seeks, (std::vector<int64_t>{100000, 100000}));
    m.duration = 0;  // nothing to seek in
    // Same point as the first tap, which did seek, so only the missing duration can stop it.
    Tap(d, QPoint(106, 30));
    QCOMPARE(m.seeks.size(), size_t(2));
}

void PlayerDisplayTapTest::seekBandEdges_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<qint64>("target");  // -1: no seek
    QTest::newRow("left of the bar") << 5 << qint64(-1);
    QTest::newRow("bar's first pixel: the start") << 6 << qint64(0);
    // x 234 is 228 px past the start, which gives 228000 ms: the last pixel stays one step short
    // of the full 229000.
    QTest::newRow("bar's last pixel") << 234 << qint64(228000);
    QTest::newRow("right of the bar") << 235 << qint64(-1);
}

void PlayerDisplayTapTest::seekBandEdges() {
    QFETCH(int, x);
    QFETCH(qint64, target);
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    m.duration = 229000;
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    Tap(d, QPoint(x, 50));
    if (target < 0) {
        QVERIFY(m.seeks.empty());
    } else {
        QCOMPARE(m.seeks, std::vector<int64_t>{target});
    }
}

void PlayerDisplayTapTest::volumeDrag() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    m.volume = 0x40004000u;
    m.text = QStringLiteral("Song");
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    // So close to the slider's left end that the value is held at 0 instead of going negative.
    PenDown(d, QPoint(183, 255));
    QCOMPARE(m.volume, 0u);
    PenMove(d, QPoint(207, 250));
    // The pointer holds the middle of the 10 px knob: 207 - 182 - 5 = 20 of 41 px is 48 %, and 48
    // * 65535 / 100 cuts to 31456.
    QCOMPARE(m.volume, 31456u | (31456u << 16));  // both channels
    QImage img = Grab(d);
    // 31456 reads back as 47 %: the knob 19 px along, the volume message's bar 58 px long.
    QCOMPARE(Mismatch(img, QRect(201, 245, 10, 20), CellColor(SkinImage::VolumeTrack, 0)), QString());
    QCOMPARE(Mismatch(img, QRect(114, 42, 58, 1), kTitleColor), QString());
    QCOMPARE(CountColor(img, QRect(172, 42, 68, 1), kTitleColor), 0);
    PenMove(d, QPoint(400, 100));  // dragging on far outside keeps following x
    // Far to the right the value stops at 100 % in both channels.
    QCOMPARE(m.volume, 0xFFFFFFFFu);
    PenUp(d, QPoint(400, 100));
    const size_t sets = m.volumesSet.size();
    PenMove(d, QPoint(190, 255));  // lifted: moving no longer drags
    // The number of calls is compared, since a move that set the same volume again would not show
    // in the value.
    QCOMPARE(m.volumesSet.size(), sets);
    QVERIFY(m.commands.empty());
}

void PlayerDisplayTapTest::oldSkinBottomRightDoesNothing() {
    TestSkin skin(kScreen, TestSkin::Kind::Old);
    FakeDisplayModel m;
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    const FakeDisplayModel before = m;
    const QImage still = Grab(d);
    // Points where the new skin has its slider, and the widget's last pixel.
    for (QPoint at : {QPoint(183, 255), QPoint(207, 250), QPoint(232, 264), QPoint(239, 267)}) {
        PenDown(d, at);
        // From 183 this moves to 173, onto the Next button. A press that began off the buttons
        // must not fire the one it slides onto.
        PenMove(d, at + QPoint(-10, 0));
        PenUp(d, at + QPoint(-10, 0));
    }
    QVERIFY(Untouched(m, before));
    QCOMPARE(Grab(d), still);
    Tap(d, QPoint(170, 250));  // its buttons still work
    QCOMPARE(m.commands, std::vector<uint16_t>{40038});
}

void PlayerDisplayTapTest::altAndOtherButtonsAreLeftAlone() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    // Without a duration the tap on the title line would do nothing anyway and prove nothing.
    m.duration = 229000;
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    const FakeDisplayModel before = m;
    // One point each on a button, the time readout, the seek band and the volume slider.
    for (QPoint at : {QPoint(40, 255), QPoint(44, 11), QPoint(106, 30), QPoint(200, 255)}) {
        Pen(d, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::AltModifier);
        Pen(d, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::AltModifier);
        Pen(d, QEvent::MouseButtonPress, at, Qt::RightButton);
        Pen(d, QEvent::MouseButtonRelease, at, Qt::RightButton);
    }
    QVERIFY(Untouched(m, before));
}

void PlayerDisplayTapTest::tapsFollowTheScale() {
    TestSkin skin(ScreenMetrics{480, 640, 192, 192});
    FakeDisplayModel m;
    m.duration = 458000;
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    // Comes to x 290, inside button 5, which spans 260 to 309 at scale 2.
    Tap(d, QPoint(2 * 5 + 2 * 25 * 5 + 30, 2 * 255));
    QCOMPARE(m.commands, std::vector<uint16_t>{40075});
    // The doubled bar starts at 12 and is 458 px wide, so with 458000 ms one pixel is again 1000
    // ms.
    Tap(d, QPoint(12 + 200, 60));
    QCOMPARE(m.seeks, std::vector<int64_t>{200000});
    Tap(d, QPoint(90, 25));
    QVERIFY(m.timeReverse);
    // The doubled knob is 20 px wide, so 10 reaches its middle, and 41 is half of the 82 px
    // travel: 50 %.
    PenDown(d, QPoint(2 * 182 + 10 + 41, 500));  // half way along the slider's travel
    PenUp(d, QPoint(2 * 182 + 10 + 41, 500));
    QCOMPARE(m.volume & 0xFFFFu, 50u * 65535u / 100u);
}

}  // namespace tl::test
