#include "PlayerDisplayRefreshTest.h"

#include <QPaintEvent>
#include <QTest>
#include <functional>
#include <memory>

#include "FakeDisplayModel.h"
#include "Pen.h"
#include "TestSkin.h"
#include "skin/PlayerDisplay.h"

namespace tl::test {
namespace {

const ScreenMetrics kScreen{240, 320, 96, 96};

// Records the region of every paint event of one widget.
class PaintLog : public QObject {
public:
    QList<QRegion> regions;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
};

// A shown display whose first full paint is done, with its paints logged from then on.
struct Shown {
    TestSkin skin{kScreen};
    FakeDisplayModel model;
    std::unique_ptr<PlayerDisplay> display;
    PaintLog log;

    void Start() {
        display = std::make_unique<PlayerDisplay>(skin, model);
        display->resize(display->sizeHint());
        display->show();
        QVERIFY(QTest::qWaitForWindowExposed(display.get()));
        QTRY_VERIFY(Repainted());
        display->installEventFilter(&log);
    }
    bool Repainted() {
        PaintLog first;
        display->installEventFilter(&first);
        display->update();
        QCoreApplication::processEvents();
        const bool done = QTest::qWaitFor([&] { return !first.regions.isEmpty(); }, 5000);
        display->removeEventFilter(&first);
        return done;
    }
    // What the next paint covers after `act`, which must cause one. A marker repaint of the play
    // options after `act` closes the measurement: anything `act` invalidated is painted no
    // later than it, so the union of the regions minus the marker is what `act` caused.
    QRegion PaintedBy(const std::function<void()>& act) {
        log.regions.clear();
        act();
        display->InvalidatePlayOptions();
        const QRect marker = display->Layout().playOptions;
        if (!QTest::qWaitFor([&] {
                for (const QRegion& r : log.regions) {
                    if (r.contains(marker)) return true;
                }
                return false;
            }, 5000)) {
            return QRegion(QRect(-1, -1, 1, 1));  // never painted: shows up as a mismatch
        }
        QRegion all;
        for (const QRegion& r : log.regions) all += r;
        return all - marker;
    }
};

}  // namespace

void PlayerDisplayRefreshTest::eachInvalidationRepaintsItsElementOnly_data() {
    QTest::addColumn<int>("element");
    QTest::addColumn<QRect>("area");
    QTest::newRow("track number") << 0 << QRect(10, 10, 24, 15);
    QTest::newRow("time") << 1 << QRect(43, 10, 45, 15);
    QTest::newRow("seek bar") << 2 << QRect(6, 48, 229, 4);
    QTest::newRow("format line") << 3 << QRect(101, 15, 120, 13);
    QTest::newRow("status icon") << 4 << QRect(10, 28, 9, 15);
    QTest::newRow("peak meter") << 5 << QRect(101, 10, 120, 5);
    QTest::newRow("volume slider") << 6 << QRect(182, 245, 51, 20);
    QTest::newRow("title, with the volume bar's reach") << 7 << QRect(34, 28, 205, 15);
    QTest::newRow("panel") << 8 << QRect(5, 5, 231, 236);
}

void PlayerDisplayRefreshTest::eachInvalidationRepaintsItsElementOnly() {
    QFETCH(int, element);
    QFETCH(QRect, area);
    Shown s;
    s.Start();
    PlayerDisplay& d = *s.display;
    const std::function<void()> invalidate[] = {
        [&] { d.InvalidateTrackNumber(); }, [&] { d.InvalidateTime(); },        [&] { d.InvalidateSeekBar(); },
        [&] { d.InvalidateFormatLine(); },  [&] { d.InvalidateStatusIcon(); },  [&] { d.InvalidatePeakMeter(); },
        [&] { d.InvalidateVolumeSlider(); }, [&] { d.InvalidateTitle(); },      [&] { d.InvalidatePanel(); },
    };
    const QRegion painted = s.PaintedBy(invalidate[element]);
    if (element == 8) {
        QVERIFY(painted.boundingRect() == area);  // the panel includes the play options
    } else {
        QCOMPARE(painted, QRegion(area));
    }
}

void PlayerDisplayRefreshTest::positionRefreshRepaintsOnlyWhatChanged() {
    Shown s;
    s.model.duration = 114500;  // two pixels of bar a second
    s.model.position = 10000;
    s.Start();
    PlayerDisplay& d = *s.display;
    const QRect time(43, 10, 45, 15);
    const QRect seek(6, 48, 229, 4);

    QCOMPARE(s.PaintedBy([&] { d.RefreshPosition(); }), QRegion());
    s.model.position = 10400;  // same second, same bar width
    QCOMPARE(s.PaintedBy([&] { d.RefreshPosition(); }), QRegion());
    s.model.position = 11000;  // next second, one more pixel of bar
    QCOMPARE(s.PaintedBy([&] { d.RefreshPosition(); }), QRegion(time) + QRegion(seek));
    s.model.position = 11500;  // half a second on: the bar grows, the seconds stay
    QCOMPARE(s.PaintedBy([&] { d.RefreshPosition(); }), QRegion(seek));
    s.model.timeReverse = true;  // the readout flips, the bar stays
    QCOMPARE(s.PaintedBy([&] { d.RefreshPosition(); }), QRegion(time));
    QCOMPARE(s.PaintedBy([&] { d.RefreshPosition(); }), QRegion());

    s.model.isUrl = true;  // a stream's bar is never refreshed
    s.model.timeReverse = false;
    s.model.position = 20000;
    QCOMPARE(s.PaintedBy([&] { d.RefreshPosition(); }), QRegion(time));
}

void PlayerDisplayRefreshTest::statusLineRefreshOnlyForUrls() {
    Shown s;
    s.Start();
    PlayerDisplay& d = *s.display;
    QCOMPARE(s.PaintedBy([&] { d.InvalidateStatusLine(); }), QRegion());
    s.model.isUrl = true;
    QCOMPARE(s.PaintedBy([&] { d.InvalidateStatusLine(); }), QRegion(QRect(34, 44, 192, 15)));
}

void PlayerDisplayRefreshTest::volumeAndPeakRefreshSkipTheUnchanged() {
    Shown s;
    s.model.drawPeek = true;
    s.Start();
    PlayerDisplay& d = *s.display;
    const QRect slider(182, 245, 51, 20);
    const QRect meter(101, 10, 120, 5);
    QCOMPARE(s.PaintedBy([&] { d.RefreshVolume(); }), QRegion());
    s.model.volume = 0x10001000u;
    QCOMPARE(s.PaintedBy([&] { d.RefreshVolume(); }), QRegion(slider));
    QCOMPARE(s.PaintedBy([&] { d.RefreshVolume(); }), QRegion());

    QCOMPARE(s.PaintedBy([&] { d.SetPeaks(30, 40); }), QRegion(meter));
    QCOMPARE(s.PaintedBy([&] { d.SetPeaks(30, 40); }), QRegion());
    s.model.drawPeek = false;  // levels that arrive late, with the meter off, change nothing
    QCOMPARE(s.PaintedBy([&] { d.SetPeaks(90, 90); }), QRegion());
}

void PlayerDisplayRefreshTest::marksRepaintWhereTheyWereAndWhereTheyGo() {
    Shown s;
    s.model.duration = 100000;
    s.model.position = 0;
    s.Start();
    PlayerDisplay& d = *s.display;
    s.model.markA = 50000;
    QCOMPARE(s.PaintedBy([&] { d.InvalidateMarks(); }), QRegion(QRect(119, 53, 3, 5)));
    QCOMPARE(CountColor(Grab(d), QRect(100, 53, 60, 5), CellColor(SkinImage::Mark, 0)), 9);
    s.model.markA = 10000;
    s.model.markB = 90000;
    QCOMPARE(s.PaintedBy([&] { d.InvalidateMarks(); }),
             QRegion(QRect(119, 53, 3, 5)) + QRegion(QRect(27, 53, 3, 5)) + QRegion(QRect(211, 53, 3, 5)));
    s.model.markA = s.model.markB = -1;  // cleared: both old boxes are wiped
    QCOMPARE(s.PaintedBy([&] { d.InvalidateMarks(); }), QRegion(QRect(27, 53, 3, 5)) + QRegion(QRect(211, 53, 3, 5)));
    QCOMPARE(CountColor(Grab(d), QRect(0, 53, 240, 5), CellColor(SkinImage::Mark, 0)), 0);
}

void PlayerDisplayRefreshTest::marqueeTimerRunsForLongTitles() {
    Shown s;
    s.model.text = QStringLiteral("A title far too long for the line it has to fit in, so it scrolls");
    s.Start();
    const QImage before = Grab(*s.display);
    const QRect title(34, 28, 192, 15);
    // The 500 ms timer moves it on its second tick; allow far more than that.
    QTRY_VERIFY_WITH_TIMEOUT(Grab(*s.display).copy(title) != before.copy(title), 10000);
    bool onlyTheLine = !s.log.regions.isEmpty();
    for (const QRegion& r : s.log.regions) onlyTheLine = onlyTheLine && QRegion(title).contains(r.boundingRect());
    QVERIFY(onlyTheLine);
}

void PlayerDisplayRefreshTest::volumeMessageEndsByItself() {
    Shown s;
    s.model.text = QStringLiteral("Song");
    s.Start();
    const QRect bar(114, 42, 125, 1);
    s.display->ShowVolumeMessage();
    QCOMPARE(Mismatch(Grab(*s.display), bar, kTitleColor), QString());
    // It shows for 3 s; allow far more than that for it to go.
    QTRY_VERIFY_WITH_TIMEOUT(CountColor(Grab(*s.display), bar, kTitleColor) == 0, 15000);
}

}  // namespace tl::test
