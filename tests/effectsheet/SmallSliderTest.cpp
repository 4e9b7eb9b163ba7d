// The small slider: where its thumb and tick line are drawn, how keys and the stylus move it, and
// that only the user's changes reach its parent.
#include "SmallSliderTest.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

#include "skin/SmallSlider.h"

namespace tl::test {

namespace {

const QColor kRed(255, 0, 0);
const QRgb kTrack = qRgb(192, 192, 192);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// A thumb that cannot be mistaken for anything else the slider draws.
QImage RedThumb() {
    QImage thumb(11, 11, QImage::Format_RGB32);
    thumb.fill(kRed);
    return thumb;
}

ScreenMetrics At96() { return ScreenMetrics{}; }

std::unique_ptr<SmallSlider> MakeSlider(int w, int h, int minimum, int maximum) {
    auto s = std::make_unique<SmallSlider>(RedThumb(), At96());
    s->resize(w, h);
    s->SetRange(minimum, maximum);
    return s;
}

QImage Picture(SmallSlider& s) { return s.grab().toImage().convertToFormat(QImage::Format_RGB32); }

void Mouse(SmallSlider& s, QEvent::Type type, int y) {
    const QPointF at(s.width() / 2.0, y);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, s.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&s, &e);
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

void SmallSliderTest::thumbSitsAtItsPosition() {
    auto s = MakeSlider(20, 53, 0, 30);
    s->SetPosition(15);
    // (15 * (53 - 11)) / 30
    QCOMPARE(s->ThumbTop(15), 21);
    const QImage img = Picture(*s);
    const int c = 10;
    for (int y = 21; y <= 31; ++y) {
        QCOMPARE(img.pixel(c - 5, y), kRed.rgb());
        QCOMPARE(img.pixel(c + 5, y), kRed.rgb());
    }
    QCOMPARE(img.pixel(c, 20), kTrack);
    QCOMPARE(img.pixel(c, 32), kTrack);
    QCOMPARE(img.pixel(c - 6, 26), kWhite);

    // The ends of the range put the thumb at the top and at the bottom.
    s->SetPosition(30);
    QCOMPARE(Picture(*s).pixel(c, 52), kRed.rgb());
    QCOMPARE(Picture(*s).pixel(c, 41), kTrack);
    s->SetPosition(0);
    QCOMPARE(Picture(*s).pixel(c, 0), kRed.rgb());
    QCOMPARE(Picture(*s).pixel(c, 11), kTrack);
}

void SmallSliderTest::keysMoveByTheirSteps_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // Range 0..30: a page is 6.
    QTest::newRow("page down clamps at the maximum") << 28 << int(Qt::Key_PageDown) << 30;
    QTest::newRow("page down") << 10 << int(Qt::Key_PageDown) << 16;
    QTest::newRow("page up") << 20 << int(Qt::Key_PageUp) << 14;
    QTest::newRow("page up clamps at the minimum") << 2 << int(Qt::Key_PageUp) << 0;
    QTest::newRow("end") << 3 << int(Qt::Key_End) << 30;
    QTest::newRow("home") << 17 << int(Qt::Key_Home) << 0;
    QTest::newRow("left goes down") << 10 << int(Qt::Key_Left) << 11;
    QTest::newRow("down goes down") << 10 << int(Qt::Key_Down) << 11;
    QTest::newRow("up goes up") << 10 << int(Qt::Key_Up) << 9;
    QTest::newRow("right goes up") << 10 << int(Qt::Key_Right) << 9;
    QTest::newRow("up at the top stays") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("down at the bottom stays") << 30 << int(Qt::Key_Down) << 30;
    QTest::newRow("home at the top stays") << 0 << int(Qt::Key_Home) << 0;
    QTest::newRow("other keys do nothing") << 12 << int(Qt::Key_A) << 12;
}

void SmallSliderTest::keysMoveByTheirSteps() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    auto s = MakeSlider(20, 53, 0, 30);
    s->SetPosition(start);
    QSignalSpy spy(s.get(), &SmallSlider::verticalScroll);
    QTest::keyClick(s.get(), Qt::Key(key));
    QCOMPARE(s->Position(), expected);
    if (expected == start) {
        QCOMPARE(spy.count(), 0);
    } else {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), expected);
    }
}

void SmallSliderTest::stylusPicksThePositionUnderIt() {
    // 53 high, an 11-pixel thumb: 42 pixels of travel for 30 steps.
    auto s = MakeSlider(20, 53, 0, 30);
    QSignalSpy spy(s.get(), &SmallSlider::verticalScroll);
    Mouse(*s, QEvent::MouseButtonPress, 21);
    QCOMPARE(s->Position(), 15);
    Mouse(*s, QEvent::MouseMove, 41);   // 41 * 30 / 42 = 29.3
    QCOMPARE(s->Position(), 29);
    Mouse(*s, QEvent::MouseMove, 200);  // below the control
    QCOMPARE(s->Position(), 30);
    Mouse(*s, QEvent::MouseMove, -20);  // above it
    QCOMPARE(s->Position(), 0);
    Mouse(*s, QEvent::MouseMove, -40);  // still the minimum: no news
    Mouse(*s, QEvent::MouseButtonRelease, -40);
    Mouse(*s, QEvent::MouseMove, 30);   // no longer dragging
    QCOMPARE(s->Position(), 0);
    std::vector<int> heard;
    for (const QList<QVariant>& args : spy) heard.push_back(args.at(0).toInt());
    QCOMPARE(heard, (std::vector<int>{15, 29, 30, 0}));

    // A range that does not start at 0 counts from its minimum.
    auto r = MakeSlider(20, 53, 10, 40);
    Mouse(*r, QEvent::MouseButtonPress, 42);
    QCOMPARE(r->Position(), 40);
    Mouse(*r, QEvent::MouseMove, 14);   // 10 + 14 * 30 / 42
    QCOMPARE(r->Position(), 20);
}

void SmallSliderTest::programChangesAndSameValuesSendNothing() {
    auto s = MakeSlider(20, 53, 0, 30);
    QSignalSpy spy(s.get(), &SmallSlider::verticalScroll);
    s->SetPosition(15);
    s->SetPosition(40);  // clamped
    QCOMPARE(s->Position(), 30);
    s->SetRange(0, 20);  // the range clamps the position
    QCOMPARE(s->Position(), 20);
    s->SetTick(10);
    // A stylus landing on the present position is no change.
    s->SetRange(0, 30);
    s->SetPosition(15);
    Mouse(*s, QEvent::MouseButtonPress, 21);
    Mouse(*s, QEvent::MouseMove, 22);  // 22 * 30 / 42 is still 15
    Mouse(*s, QEvent::MouseButtonRelease, 22);
    QCOMPARE(s->Position(), 15);
    QCOMPARE(spy.count(), 0);
}

void SmallSliderTest::eachSliderKeepsItsOwnBackground() {
    std::vector<std::unique_ptr<SmallSlider>> sliders;
    for (int i = 0; i < 10; ++i) {
        auto s = MakeSlider(24, 40 + 20 * i, 0, 64);
        s->SetTick(31);
        s->SetPosition(64);
        sliders.push_back(std::move(s));
    }
    auto tickRow = [](int h) { return 31 * (h - 11) / 64 + 5; };
    auto check = [&](SmallSlider& s) {
        const QImage img = Picture(s);
        const int c = s.width() / 2, y = tickRow(s.height());
        // The line's two ends show beside the track; the track hides its middle.
        QCOMPARE(img.pixel(c - 7, y), kBlack);
        QCOMPARE(img.pixel(c - 5, y), kBlack);
        QCOMPARE(img.pixel(c + 7, y), kBlack);
        QCOMPARE(img.pixel(c + 8, y), kWhite);
        QCOMPARE(img.pixel(c - 8, y), kWhite);
        QCOMPARE(img.pixel(c - 6, y - 1), kWhite);
        QCOMPARE(img.pixel(c - 6, y + 1), kWhite);
        QCOMPARE(img.pixel(c, y), kTrack);
        // The thumb at the bottom of this slider's own height.
        QCOMPARE(img.pixel(c, s.height() - 1), kRed.rgb());
    };
    for (auto& s : sliders) check(*s);
    // A slider that changes size draws its line at its new scale; the others keep theirs.
    sliders[0]->resize(24, 300);
    for (auto& s : sliders) check(*s);
}

void SmallSliderTest::emptyRangeKeepsThumbAtTopWithoutTick() {
    auto s = MakeSlider(24, 80, 5, 5);
    s->SetTick(5);
    s->SetPosition(9);
    QCOMPARE(s->Position(), 5);
    QCOMPARE(s->ThumbTop(5), 0);
    QCOMPARE(s->PositionAt(60), 5);
    const QImage img = Picture(*s);
    QCOMPARE(img.pixel(12, 0), kRed.rgb());
    for (int y = 0; y < 80; ++y) QCOMPARE(img.pixel(12 - 6, y), kWhite);
    // A control shorter than its thumb cannot move it either.
    auto flat = MakeSlider(24, 8, 0, 30);
    QCOMPARE(flat->PositionAt(7), 0);
    QCOMPARE(flat->ThumbTop(30), 0);
}

void SmallSliderTest::positionWithoutRedrawDoesNotRepaint() {
    auto s = MakeSlider(20, 53, 0, 30);
    s->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.get()));
    PaintCounter counter;
    s->installEventFilter(&counter);
    QTest::qWait(20);
    counter.paints = 0;

    s->SetPosition(20, false);
    QTest::qWait(50);
    QCOMPARE(counter.paints, 0);
    QCOMPARE(s->Position(), 20);

    s->SetPosition(25, true);
    QTRY_VERIFY(counter.paints > 0);

    // A user change paints before the parent hears of it.
    counter.paints = 0;
    int paintsWhenHeard = -1;
    connect(s.get(), &SmallSlider::verticalScroll, s.get(), [&] { paintsWhenHeard = counter.paints; });
    QTest::keyClick(s.get(), Qt::Key_Down);
    QVERIFY(paintsWhenHeard > 0);
}

void SmallSliderTest::focusFrameShowsOnlyWhileFocused() {
    auto s = MakeSlider(20, 53, 0, 30);
    s->SetPosition(0);
    s->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.get()));
    s->activateWindow();
    s->setFocus();
    QTRY_VERIFY(s->hasFocus());
    const int c = 10, h = 53;
    QImage img = Picture(*s);
    QCOMPARE(img.pixel(c - 4, h / 2), kBlack);
    QCOMPARE(img.pixel(c + 4, h / 2), kBlack);
    QCOMPARE(img.pixel(c, h - 1), kBlack);
    QCOMPARE(img.pixel(c, h / 2), kTrack);
    s->clearFocus();
    QTRY_VERIFY(!s->hasFocus());
    img = Picture(*s);
    QCOMPARE(img.pixel(c - 4, h / 2), kTrack);
    QCOMPARE(img.pixel(c + 4, h / 2), kTrack);
    QCOMPARE(img.pixel(c, h - 1), kTrack);
}

void SmallSliderTest::builtInThumbComesAtTheScaledSize() {
    ScreenMetrics twice;
    twice.dpiX = twice.dpiY = 192;
    const QImage thumb = SmallSlider::MakeThumb(twice);
    QVERIFY(!thumb.isNull());
    QCOMPARE(thumb.size(), QSize(22, 22));
    // At twice the DPI every measure doubles: 53 * 2 high, the thumb 22.
    SmallSlider s(thumb, twice);
    s.resize(40, 106);
    s.SetRange(0, 30);
    QCOMPARE(s.ThumbTop(15), 42);
    QCOMPARE(s.PositionAt(42), 15);
}

}  // namespace tl::test
