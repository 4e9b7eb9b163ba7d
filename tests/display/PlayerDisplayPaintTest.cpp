/*
 * Renders a PlayerDisplay without showing it and compares the pixels with the colours the test
 * skin gives its cells, so that layout and state appear as rectangles of known colour. A test sets
 * fields on the fake model, grabs the widget, then checks regions with Mismatch, which gives an
 * empty string on a match, or by counting colours. Where only the model matters, Show makes a new
 * display for one picture. Tests that press, feed peaks or step the marquee keep one display
 * alive, because that state lives in the widget.
 */
#include "PlayerDisplayPaintTest.h"

#include <QFontMetrics>
#include <QTest>

#include "FakeDisplayModel.h"
#include "Pen.h"
#include "TestSkin.h"
#include "skin/PlayerDisplay.h"

namespace tl::test {
namespace {

// 240 x 320 at 96 dpi is scale 1, so the coordinates in the tests that use it are layout pixels as
// they stand.
const ScreenMetrics kScreen{240, 320, 96, 96};

// Cells 0 to 9 are the digits and cell 10 is the colon, which is why the time checks pass 10 in
// the middle.
QRgb Digit(int d) { return CellColor(SkinImage::Number, d); }

// The five cells of the time readout hold `cells` (index 2 is the colon, partly covered by the
// next digit).
QString TimeShows(const QImage& img, std::array<int, 5> cells) {
    // The colon starts at 59 and the next digit at 63, so only 4 px of the colon can be compared;
    // the digits keep their full 8 px.
    const QRect rects[5] = {{43, 10, 8, 15}, {51, 10, 8, 15}, {59, 10, 4, 15}, {63, 10, 8, 15}, {71, 10, 8, 15}};
    for (int i = 0; i < 5; ++i) {
        const QString m = Mismatch(img, rects[i], Digit(cells[i]));
        if (!m.isEmpty()) return QStringLiteral("cell %1 %2").arg(i).arg(m);
    }
    // Empty means a match. Callers compare with QString(), so a failure prints the cell and the
    // mismatch.
    return {};
}

// Checks three 8 px cells side by side, at x 10, 18 and 26. Leading zeros are expected, so a
// caller passes {0, 0, 1} for track 1.
QString TrackShows(const QImage& img, std::array<int, 3> digits) {
    for (int i = 0; i < 3; ++i) {
        const QString m = Mismatch(img, QRect(10 + 8 * i, 10, 8, 15), Digit(digits[i]));
        if (!m.isEmpty()) return QStringLiteral("digit %1 %2").arg(i).arg(m);
    }
    return {};
}

// The display lives only for this call, so no pressed button, peak level or marquee offset carries
// over between pictures. The skin and model are the caller's, and changes to the model show in the
// next call.
QImage Show(const BasicSkin& skin, FakeDisplayModel& model) {
    PlayerDisplay d(skin, model);
    d.resize(d.sizeHint());
    return Grab(d);
}

}  // namespace

void PlayerDisplayPaintTest::rectanglesHold_data() {
    QTest::addColumn<int>("f");
    QTest::newRow("UiScale 1") << 1;
    QTest::newRow("UiScale 2") << 2;
}

void PlayerDisplayPaintTest::rectanglesHold() {
    QFETCH(int, f);
    // Scales a layout rectangle by f: the seek bar (6, 48, 229, 4) becomes (12, 96, 458, 8) at
    // scale 2. The same list of numbers thus serves both rows.
    auto T = [f](int x, int y, int w, int h) { return QRect(x * f, y * f, w * f, h * f); };
    TestSkin skin(ScreenMetrics{240 * f, 320 * f, 96 * f, 96 * f});
    FakeDisplayModel m;
    m.position = m.duration = 100000;  // 01:40, the seek bar full
    m.index = 4;
    m.repeat = 1;
    m.shuffle = true;
    m.drawPeek = true;
    m.markA = 50000;
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    QCOMPARE(d.size(), QSize(240 * f, 268 * f));
    // Must come after drawPeek is set, since levels that arrive with the meter off are dropped.
    // 100 fills the 120 px row and 50 fills 60 px of it.
    d.SetPeaks(100, 50);
    const QImage img = Grab(d);

    QCOMPARE(Mismatch(img, T(6, 48, 229, 4), kSeekColor), QString());
    // Strips one layout pixel wide on the four sides of the bar. The check above proves the bar is
    // filled; this one proves it does not spill over.
    for (const QRect& around : {T(5, 48, 1, 4), T(235, 48, 1, 4), T(6, 47, 229, 1), T(6, 52, 229, 1)}) {
        QCOMPARE(CountColor(img, around, kSeekColor), 0);
    }
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(Mismatch(img, T(5 + 25 * i, 245, 25, 20), CellColor(SkinImage::ButtonNormal, i)), QString());
    }
    // The seven buttons take 7 * 25 = 175 px from x 5, so they end at 180, and the slider begins
    // at 182. The 2 px gap between them must stay background.
    for (const QRect& around : {T(4, 245, 1, 20), T(180, 245, 2, 20), T(5, 244, 175, 1), T(5, 265, 175, 1)}) {
        QCOMPARE(Mismatch(img, around, kLightGrey), QString());
    }
    // The model's index counts from 0 and the readout from 1, so index 4 shows as 005.
    const int track[3] = {0, 0, 5};
    for (int i = 0; i < 3; ++i) QCOMPARE(Mismatch(img, T(10 + 8 * i, 10, 8, 15), Digit(track[i])), QString());
    const int time[5] = {0, 1, 10, 4, 0};
    const int timeX[5] = {43, 51, 59, 63, 71};
    for (int i = 0; i < 5; ++i) {
        // T scales the colon's 4 visible px too, so the next digit must overlap it by the same
        // share at scale 2.
        QCOMPARE(Mismatch(img, T(timeX[i], 10, i == 2 ? 4 : 8, 15), Digit(time[i])), QString());
    }
    QCOMPARE(Mismatch(img, T(79, 10, 1, 15), kLightGrey), QString());
    // Repeat 1 draws option cell 0 in the upper row and shuffle draws cell 1 in the lower one,
    // with one background row between them at y 17.
    QCOMPARE(Mismatch(img, T(91, 10, 10, 7), CellColor(SkinImage::PlayOption, 0)), QString());
    QCOMPARE(Mismatch(img, T(91, 18, 10, 7), CellColor(SkinImage::PlayOption, 1)), QString());
    QCOMPARE(Mismatch(img, T(91, 17, 10, 1), kLightGrey), QString());
    QCOMPARE(Mismatch(img, T(101, 10, 120, 2), kPeekLColor), QString());
    QCOMPARE(Mismatch(img, T(101, 12, 120, 1), kLightGrey), QString());
    QCOMPARE(Mismatch(img, T(101, 13, 60, 2), kPeekRColor), QString());
    QCOMPARE(Mismatch(img, T(161, 13, 60, 2), kLightGrey), QString());
    QCOMPARE(Mismatch(img, T(221, 10, 1, 5), kLightGrey), QString());
    QCOMPARE(Mismatch(img, T(10, 32, 9, 9), CellColor(SkinImage::Status, 1)), QString());
    // The knob stands at the right end of its travel, 182 + 41 = 223, and covers the last 10 px of
    // the slider's 51, so only 41 px of the slider picture can be checked.
    QCOMPARE(Mismatch(img, T(182, 245, 41, 20), CellColor(SkinImage::VolumeSlider, 0)), QString());
    QCOMPARE(Mismatch(img, T(223, 245, 10, 20), CellColor(SkinImage::VolumeTrack, 0)), QString());
    QCOMPARE(Mismatch(img, T(233, 245, 1, 20), kLightGrey), QString());
    // The mark is centred on its point in the bar. At scale 1 half of 229 px is 114, so the centre
    // is 6 + 114 = 120 and a 3 px mark starts at 119. At scale 2 the centre is 12 + 229 = 241 and
    // a 6 px mark starts at 238. The second is not simply twice the first, so T cannot be used
    // here.
    const QRect mark = f == 1 ? QRect(119, 53, 3, 3) : QRect(238, 106, 6, 6);
    QCOMPARE(Mismatch(img, mark, CellColor(SkinImage::Mark, 0)), QString());
    // Counting in a box one pixel larger on each side and still getting the mark's own area shows
    // that no mark pixel lies just outside it.
    QCOMPARE(CountColor(img, mark.adjusted(-1, -1, 1, 1), CellColor(SkinImage::Mark, 0)), mark.width() * mark.height());
    QCOMPARE(Mismatch(img, T(20, 70, 200, 170), kLightGrey), QString());  // the content area: background only
}

// The readout has two digits for minutes and none for hours, so the minutes wrap at 100: 110
// minutes leaves 10 and shows 10:00.
void PlayerDisplayPaintTest::timeAt110MinutesShows10() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    m.position = 110 * 60 * 1000;
    m.duration = 120 * 60 * 1000;
    QCOMPARE(TimeShows(Show(skin, m), {1, 0, 10, 0, 0}), QString());
    m.state = 0;  // stopped: the duration, 120 minutes, shows 20:00
    QCOMPARE(TimeShows(Show(skin, m), {2, 0, 10, 0, 0}), QString());
}

// The number shown is index + 1 modulo 1000: 999 gives 1000 and shows 000, and 1000 gives 1001 and
// shows 001. An index of -1 also ends up as 000.
void PlayerDisplayPaintTest::trackNumberWrapsAt1000() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    m.index = 999;  // entry 1000 of 1001
    QCOMPARE(TrackShows(Show(skin, m), {0, 0, 0}), QString());
    m.index = 1000;
    QCOMPARE(TrackShows(Show(skin, m), {0, 0, 1}), QString());
    m.index = 122;
    QCOMPARE(TrackShows(Show(skin, m), {1, 2, 3}), QString());
    m.index = -1;
    QCOMPARE(TrackShows(Show(skin, m), {0, 0, 0}), QString());
}

// Reversed time is duration minus position, cut to whole seconds: 200000 - 199500 leaves 500 ms
// and shows 00:00, not 00:01. With 123 s left it shows 02:03. A stream ignores the setting, so 77
// s played shows 01:17.
void PlayerDisplayPaintTest::timeReverseWithHalfASecondLeft() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    m.timeReverse = true;
    m.duration = 200000;
    m.position = 199500;
    QCOMPARE(TimeShows(Show(skin, m), {0, 0, 10, 0, 0}), QString());
    m.position = 77000;  // 123 s left
    QCOMPARE(TimeShows(Show(skin, m), {0, 2, 10, 0, 3}), QString());
    m.isUrl = true;  // a stream counts up
    QCOMPARE(TimeShows(Show(skin, m), {0, 1, 10, 1, 7}), QString());
}

void PlayerDisplayPaintTest::playOptionsAndStatusIcon() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    m.repeat = 2;
    // States 0 to 3 pick the status cell of the same number, while state 4 shares cell 0.
    for (int state = 0; state <= 4; ++state) {
        m.state = state;
        const QImage img = Show(skin, m);
        QCOMPARE(Mismatch(img, QRect(10, 32, 9, 9), CellColor(SkinImage::Status, state == 4 ? 0 : state)), QString());
        QCOMPARE(Mismatch(img, QRect(91, 10, 10, 7), CellColor(SkinImage::PlayOption, 2)), QString());
        // Shuffle is off here, so the lower option row stays background whatever the repeat mode.
        QCOMPARE(Mismatch(img, QRect(91, 18, 10, 7), kLightGrey), QString());
    }
    m.repeat = 0;
    // With repeat and shuffle both off, one check covers the two option rows and the gap between
    // them, 7 + 1 + 7 = 15 px.
    QCOMPARE(Mismatch(Show(skin, m), QRect(91, 10, 10, 15), kLightGrey), QString());
}

void PlayerDisplayPaintTest::peakMeterOnlyWithDrawPeek() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    d.SetPeaks(100, 100);  // ignored while "DrawPeek" is off
    // Turned on only after the levels came in: a display that had stored them would draw full bars
    // now.
    m.drawPeek = true;
    QCOMPARE(Mismatch(Grab(d), QRect(101, 10, 120, 5), kLightGrey), QString());
    // 25 % of 120 px is 30 px. 200 is out of range and must stop at 120 px, so that the column at
    // x 221 stays grey.
    d.SetPeaks(25, 200);
    const QImage img = Grab(d);
    QCOMPARE(Mismatch(img, QRect(101, 10, 30, 2), kPeekLColor), QString());
    QCOMPARE(Mismatch(img, QRect(131, 10, 90, 2), kLightGrey), QString());
    QCOMPARE(Mismatch(img, QRect(101, 13, 120, 2), kPeekRColor), QString());  // cut at the full width
    QCOMPARE(Mismatch(img, QRect(221, 13, 1, 2), kLightGrey), QString());
    // The levels of 25 and 200 are still the latest ones given, yet nothing may be drawn once the
    // setting is off.
    m.drawPeek = false;
    QCOMPARE(Mismatch(Grab(d), QRect(101, 10, 120, 5), kLightGrey), QString());
}

void PlayerDisplayPaintTest::pressedButtonLooksPushed() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    // x 60 falls in button 2, which spans 55 to 79. The push must stay with that button, so button
    // 3 next to it is checked as well.
    PenDown(d, QPoint(60, 250));
    QCOMPARE(Mismatch(Grab(d), QRect(55, 245, 25, 20), CellColor(SkinImage::ButtonPush, 2)), QString());
    QCOMPARE(Mismatch(Grab(d), QRect(80, 245, 25, 20), CellColor(SkinImage::ButtonNormal, 3)), QString());
    PenMove(d, QPoint(90, 250));  // slid onto the next button: looks released
    QCOMPARE(Mismatch(Grab(d), QRect(55, 245, 25, 20), CellColor(SkinImage::ButtonNormal, 2)),
             QString());
    QCOMPARE(Mismatch(Grab(d), QRect(80, 245, 25, 20), CellColor(SkinImage::ButtonNormal, 3)), QString());
    // (79, 264) is the last pixel inside the button: 55 + 25 - 1 and 245 + 20 - 1. One pixel
    // further right belongs to button 3.
    PenMove(d, QPoint(79, 264));  // back inside
    QCOMPARE(Mismatch(Grab(d), QRect(55, 245, 25, 20), CellColor(SkinImage::ButtonPush, 2)), QString());
    PenUp(d, QPoint(79, 264));
    QCOMPARE(Mismatch(Grab(d), QRect(55, 245, 25, 20), CellColor(SkinImage::ButtonNormal, 2)), QString());
}

// The old skin has bare 16 x 16 icons and no pushed picture, so the display itself must show a
// press, by an edge around the button and by moving the icon.
void PlayerDisplayPaintTest::oldSkinButtonsAreFramedWhenPressed() {
    TestSkin skin(kScreen, TestSkin::Kind::Old);
    FakeDisplayModel m;
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    QImage img = Grab(d);
    for (int i = 0; i < 7; ++i) {
        const QRect icon(5 + 25 * i + 4, 247, 16, 16);  // centred: (25 - 16) / 2, (20 - 16) / 2
        QCOMPARE(Mismatch(img, icon, CellColor(SkinImage::Button, i)), QString());
        // 256 is 16 * 16, the whole icon, so none of its pixels may lie in the ring around it.
        QCOMPARE(CountColor(img, icon.adjusted(-1, -1, 1, 1), CellColor(SkinImage::Button, i)), 256);
    }
    PenDown(d, QPoint(85, 250));
    img = Grab(d);
    // At rest icon 3 starts at 5 + 75 + 4 = 84 and 247. Pressed, it moves one pixel right and
    // down, to 85 and 248.
    QCOMPARE(Mismatch(img, QRect(85, 248, 16, 16), CellColor(SkinImage::Button, 3)), QString());  // pushed in
    QCOMPARE(Mismatch(img, QRect(80, 245, 25, 1), qRgb(64, 64, 64)), QString());   // dark top edge
    QCOMPARE(Mismatch(img, QRect(80, 245, 1, 20), qRgb(64, 64, 64)), QString());   // dark left edge
    // The dark lines own the corners they share with the light ones, so the light bottom edge
    // starts one pixel in and is 24 px long, and the light right edge starts one row down and is
    // 19 px tall.
    QCOMPARE(Mismatch(img, QRect(81, 264, 24, 1), qRgb(223, 223, 223)), QString());  // light bottom
    QCOMPARE(Mismatch(img, QRect(104, 246, 1, 19), qRgb(223, 223, 223)), QString());  // light right
    QCOMPARE(Mismatch(img, QRect(55, 245, 25, 2), kLightGrey), QString());  // the others stay flat
    // The old skin has no slider: nothing there.
    QCOMPARE(Mismatch(img, QRect(180, 245, 60, 20), kLightGrey), QString());
}

void PlayerDisplayPaintTest::backgroundDoublesCrisply() {
    // A picture made for scale 1: left half red, right half blue, one green pixel at the corner.
    QImage picture(240, 268, QImage::Format_RGB32);
    picture.fill(qRgb(200, 0, 0));
    // The edge between the colours lies at x 120, which has to land exactly on x 240 once doubled.
    for (int y = 0; y < 268; ++y) {
        for (int x = 120; x < 240; ++x) picture.setPixel(x, y, qRgb(0, 0, 200));
    }
    picture.setPixel(0, 150, qRgb(0, 200, 0));
    // 480 x 640 at 192 dpi is scale 2, while the picture still has the size for scale 1 and must
    // be enlarged.
    TestSkin skin(ScreenMetrics{480, 640, 192, 192});
    skin.SetBackground(picture);
    FakeDisplayModel m;
    const QImage img = Show(skin, m);
    // Source pixel (0, 150) must become the 2 x 2 block at (0, 300). The colours are compared
    // exactly, so smooth scaling, which blends neighbours, would fail here and at the red and blue
    // edge.
    QCOMPARE(Mismatch(img, QRect(0, 300, 2, 2), qRgb(0, 200, 0)), QString());
    QCOMPARE(Mismatch(img, QRect(2, 300, 238, 2), qRgb(200, 0, 0)), QString());
    QCOMPARE(Mismatch(img, QRect(0, 302, 240, 2), qRgb(200, 0, 0)), QString());
    QCOMPARE(Mismatch(img, QRect(240, 300, 240, 4), qRgb(0, 0, 200)), QString());
}

void PlayerDisplayPaintTest::displayPanel() {
    TestSkin skin(kScreen);
    skin.SetDisp(true);
    FakeDisplayModel m;
    const QImage img = Show(skin, m);
    // The same rectangle is plain background in rectanglesHold; with the panel on it takes the
    // panel's colour.
    QCOMPARE(Mismatch(img, QRect(20, 70, 200, 170), kDispColor), QString());
    // The panel covers 5 to 235 across and 5 to 240 down. Dark top and left with light bottom and
    // right make it look sunken, and the dark lines again own the shared corners.
    QCOMPARE(Mismatch(img, QRect(5, 5, 231, 1), qRgb(64, 64, 64)), QString());
    QCOMPARE(Mismatch(img, QRect(5, 5, 1, 236), qRgb(64, 64, 64)), QString());
    QCOMPARE(Mismatch(img, QRect(6, 240, 230, 1), qRgb(223, 223, 223)), QString());
    QCOMPARE(Mismatch(img, QRect(235, 6, 1, 235), qRgb(223, 223, 223)), QString());
    // Above and to the right of the panel the background must begin directly after the edge.
    QCOMPARE(Mismatch(img, QRect(0, 0, 240, 5), kLightGrey), QString());
    QCOMPARE(Mismatch(img, QRect(236, 5, 4, 236), kLightGrey), QString());
}

void PlayerDisplayPaintTest::formatLine() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    // With no bit rate, sample rate or channel count set in the model, the line stays empty.
    QCOMPARE(CountOther(Show(skin, m), QRect(101, 15, 120, 13), kLightGrey), 0);
    m.kbps = 128;
    m.rate = 44100;
    m.channels = 2;
    const QImage img = Show(skin, m);
    // Glyph shapes depend on the installed font, so the tests on text count changed pixels instead
    // of comparing exact ones.
    QVERIFY(CountOther(img, QRect(101, 15, 120, 13), kLightGrey) > 100);
    // Drawn in the info colour, whose blends with the grey lean to blue; the title colour's
    // would lean to red.
    int info = 0;
    int other = 0;
    for (int y = 15; y < 28; ++y) {
        for (int x = 101; x < 221; ++x) {
            const QRgb c = img.pixel(x, y);
            // Forces the alpha bits on before comparing, so that background pixels are skipped
            // whatever alpha the image reports.
            if ((c | 0xFF000000u) == kLightGrey) continue;
            // The margin of 8 leaves out faint edge pixels that are almost grey and would say
            // nothing about the text colour.
            if (qBlue(c) > qRed(c) + 8) ++info;
            if (qRed(c) > qBlue(c) + 8) ++other;
        }
    }
    QVERIFY(info > 100);
    QCOMPARE(other, 0);
    // Left-aligned, inside its own band, and small enough to fit whole.
    QVERIFY(CountOther(img, QRect(101, 15, 10, 13), kLightGrey) > 0);
    // The last two columns of the 120 px band are still empty, so the text ends before the edge
    // and is not cut.
    QCOMPARE(CountOther(img, QRect(219, 15, 2, 13), kLightGrey), 0);
    QCOMPARE(CountOther(img, QRect(101, 28, 120, 1), kLightGrey), 0);
}

void PlayerDisplayPaintTest::titleAndStatusLines() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    const QRect title(34, 28, 192, 15);
    const QRect status(34, 44, 192, 15);
    QCOMPARE(CountOther(Show(skin, m), title, kLightGrey), 0);
    m.text = QStringLiteral("Song");
    m.phase = 2;  // a local file's status line says nothing, whatever the phase
    QImage img = Show(skin, m);
    QVERIFY(CountOther(img, title, kLightGrey) > 0);
    QVERIFY(CountOther(img, QRect(34, 28, 8, 15), kLightGrey) > 0);  // starts at the left
    // A short title must not reach x 120; ink there would mean centred or right-aligned text.
    QCOMPARE(CountOther(img, QRect(120, 28, 106, 15), kLightGrey), 0);
    QCOMPARE(CountOther(img, status, kLightGrey), 0);
    m.isUrl = true;
    // The title is emptied so that ink from the stream's status text would be noticed if it landed
    // on the title line.
    m.text.clear();
    for (int phase : {2, 3, 4}) {
        m.phase = phase;
        m.streamTitle = QStringLiteral("Station - Song");
        img = Show(skin, m);
        QVERIFY2(CountOther(img, status, kLightGrey) > 0, qPrintable(QString::number(phase)));
        QCOMPARE(CountOther(img, title, kLightGrey), 0);
    }
    m.phase = 4;
    m.streamTitle.clear();
    // In phase 4 the line depends on the stream title: the loop saw ink with one set, and without
    // it the line is blank.
    QCOMPARE(CountOther(Show(skin, m), status, kLightGrey), 0);
}

void PlayerDisplayPaintTest::holdMessageReplacesTheTitle() {
    TestSkin skin(kScreen);
    FakeDisplayModel held;
    held.text = QStringLiteral("Some song");
    held.hold = QStringLiteral("Hold on");
    FakeDisplayModel plain;
    plain.text = QStringLiteral("Hold on");
    const QRect title(34, 28, 192, 15);
    // Text is tested against text: a held message must give the same pixels as the same words used
    // as a title, so no glyphs need to be known.
    QCOMPARE(Show(skin, held).copy(title), Show(skin, plain).copy(title));
    FakeDisplayModel none;
    // Guards the comparison above, which two blank lines would also pass.
    QVERIFY(Show(skin, held).copy(title) != Show(skin, none).copy(title));
}

void PlayerDisplayPaintTest::volumeMessageWithItsBar() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    m.text = QStringLiteral("Some song");
    // The two 16-bit halves are the channels. 0x8000 of 0xFFFF is 50 %, and 50 % of 125 px cut to
    // whole pixels is 62, so the bar runs from 114 to 175.
    m.volume = 0x80008000u;  // 50 %
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    d.ShowVolumeMessage();
    QImage img = Grab(d);
    QCOMPARE(Mismatch(img, QRect(114, 42, 62, 1), kTitleColor), QString());  // 50 % of 125
    QCOMPARE(CountColor(img, QRect(176, 28, 64, 15), kTitleColor), 0);
    FakeDisplayModel says;
    says.text = QStringLiteral("Volume 50");
    // Only the 80 px left of the bar are compared, since the bar starts at 114 and the plain title
    // has none.
    QCOMPARE(img.copy(QRect(34, 28, 80, 15)), Show(skin, says).copy(QRect(34, 28, 80, 15)));

    // The message is still up from the one call above; the next grabs pick up the new volume from
    // the model.
    m.volume = 0xFFFF0000u;  // the louder channel: 100 %
    img = Grab(d);
    QCOMPARE(Mismatch(img, QRect(114, 42, 125, 1), kTitleColor), QString());
    QCOMPARE(Mismatch(img, QRect(239, 28, 1, 15), kLightGrey), QString());
    m.volume = 0;
    img = Grab(d);
    QCOMPARE(CountColor(img, QRect(114, 28, 126, 15), kTitleColor), 0);
}

void PlayerDisplayPaintTest::titleMarqueeSteps() {
    TestSkin skin(kScreen);
    FakeDisplayModel m;
    m.text = QStringLiteral("A title far too long for the line it has to fit in");
    PlayerDisplay d(skin, m);
    d.resize(d.sizeHint());
    QFont font = d.font();
    font.setPixelSize(12);
    // One round of the marquee is the text's width plus a 25 px gap. The font must match the one
    // the display draws with, or the offsets computed below drift away from the picture.
    const int cycle = QFontMetrics(font).horizontalAdvance(m.text) + 25;
    // Makes sure the text is wider than the 192 px line with 16 px to spare, so it has to scroll
    // with whatever font is installed.
    QVERIFY(cycle - 25 > 192 + 16);
    const QRect title(34, 28, 192, 15);

    // Grabs do not run the event loop, so only these calls move the marquee.
    const QImage start = Grab(d);
    d.StepTitleMarquee();
    QCOMPARE(Grab(d), start);  // the first tick waits
    d.StepTitleMarquee();
    QImage img = Grab(d);
    QVERIFY(img != start);
    // After 8 px to the left, the last 8 px of the line show text that the first picture did not
    // contain, so they are left out.
    QVERIFY(ShiftedBy(img, start, QRect(34, 28, 192 - 8, 15), -8));
    QCOMPARE(img.copy(QRect(0, 0, 240, 28)), start.copy(QRect(0, 0, 240, 28)));  // only the line moved
    QCOMPARE(img.copy(QRect(0, 43, 240, 225)), start.copy(QRect(0, 43, 240, 225)));

    // Run on until the start of the text comes round again, 16 px or more into the line.
    int offset = 8;
    // Tracks the expected offset, 8 px a step. With a cycle of 300 it stops at 128, the first
    // value above 124; the text then begins again 172 px into the line, leaving 20 px to compare.
    // The range is wider than one step, so it cannot be jumped over.
    while (!(offset > cycle - 192 + 16 && offset < cycle)) {
        d.StepTitleMarquee();
        offset = (offset + 8) % cycle;
    }
    img = Grab(d);
    const int startAt = cycle - offset;  // where the text begins again, from the line's left
    QVERIFY(ShiftedBy(img, start, QRect(34 + startAt, 28, 192 - startAt, 15), startAt));
    // And past the wrap the offset counts from the start once more.
    while (offset >= 8) {
        d.StepTitleMarquee();
        // The remainder is kept at the wrap: with a cycle of 300, offset 296 goes to 4 and not to
        // 0.
        offset = (offset + 8) % cycle;
    }
    img = Grab(d);
    QVERIFY(ShiftedBy(img, start, QRect(34, 28, 192 - offset, 15), -offset));

    // With "ScrollTitle" off the line stands still and is drawn from its start.
    m.scrollTitle = false;
    QCOMPARE(Grab(d).copy(title), start.copy(title));
    d.StepTitleMarquee();
    d.StepTitleMarquee();
    QCOMPARE(Grab(d).copy(title), start.copy(title));

    // A title that fits never moves.
    m.scrollTitle = true;
    m.text = QStringLiteral("Short");
    // Grabbed after the text changed on the same display, so an offset left over from the long
    // title cannot pass unnoticed in the steps that follow.
    const QImage fits = Grab(d);
    for (int i = 0; i < 4; ++i) d.StepTitleMarquee();
    QCOMPARE(Grab(d), fits);
}

}  // namespace tl::test
