// The content area's layout in the five display modes, portrait and landscape, with the lyric
// pane's metrics, worked out by hand from the layout rule for a 240 x 320 screen and its 320 x 240
// landscape twin at 96 DPI, and for the default scale of 2.
#include <QTest>

#include "shell/window/ContentLayout.h"

using namespace tl;

class ContentLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void modes_data();
    void modes();
    void areaAtScaleOneIsTheHandheldOne();
    void defaultScaleDoublesTheStartingWindow();
    void unknownModeShowsPlaylistAndLyrics();
};

void ContentLayoutTest::modes_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QRect>("playlist");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("comparison");
    QTest::addColumn<bool>("metrics");
    QTest::addColumn<int>("paneHeight");
    QTest::addColumn<int>("paneWidth");
    QTest::addColumn<int>("anchor");
    const QRect none;
    // Portrait 240 x 320: L 7, T 68, W 227, H 171.
    QTest::newRow("portrait 0") << 240 << 320 << 0 << false << QRect(7, 68, 227, 171) << none << none << false << 0 << 0 << 0;
    QTest::newRow("portrait 1") << 240 << 320 << 1 << false << QRect(7, 68, 227, 84) << QRect(7, 154, 227, 84) << none
                                << true << 85 << 227 << 42;
    QTest::newRow("portrait 2") << 240 << 320 << 2 << false << none << QRect(7, 68, 227, 171) << none << true << 171
                                << 227 << 85;
    QTest::newRow("portrait 3") << 240 << 320 << 3 << false << none << QRect(7, 68, 227, 84) << QRect(7, 154, 227, 84)
                                << true << 85 << 227 << 42;
    QTest::newRow("portrait 4") << 240 << 320 << 4 << false << QRect(7, 68, 227, 56) << QRect(7, 126, 227, 56)
                                << QRect(7, 183, 227, 56) << true << 57 << 227 << 28;
    // Landscape 320 x 240: the window is 188 high, less than 320 wide. L 7, T 68, W 307, H 91.
    QTest::newRow("landscape 0") << 320 << 240 << 0 << true << QRect(7, 68, 307, 91) << none << none << false << 0 << 0 << 0;
    QTest::newRow("landscape 1") << 320 << 240 << 1 << true << QRect(7, 68, 152, 91) << QRect(161, 68, 152, 91) << none
                                 << true << 91 << 152 << 45;
    QTest::newRow("landscape 2") << 320 << 240 << 2 << true << none << QRect(7, 68, 307, 91) << none << true << 91 << 307
                                 << 45;
    QTest::newRow("landscape 3") << 320 << 240 << 3 << true << none << QRect(7, 68, 152, 91) << QRect(161, 68, 152, 91)
                                 << true << 91 << 152 << 45;
    QTest::newRow("landscape 4") << 320 << 240 << 4 << true << QRect(7, 68, 101, 91) << QRect(110, 68, 203, 44)
                                 << QRect(110, 114, 203, 44) << true << 45 << 203 << 22;
    // A square window is portrait (the window height 188 is not less than its width 188).
    QTest::newRow("square 3") << 188 << 240 << 3 << false << none << QRect(7, 68, 175, 44) << QRect(7, 114, 175, 44)
                              << true << 45 << 175 << 22;
}

void ContentLayoutTest::modes() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, mode);
    QFETCH(bool, landscape);
    QFETCH(QRect, playlist);
    QFETCH(QRect, main);
    QFETCH(QRect, comparison);
    QFETCH(bool, metrics);
    QFETCH(int, paneHeight);
    QFETCH(int, paneWidth);
    QFETCH(int, anchor);
    const ContentLayout c = LayOutContent(mode, ScreenMetrics{width, height, 96, 96});
    QCOMPARE(c.landscape, landscape);
    QCOMPARE(c.playlist, playlist);
    QCOMPARE(c.main, main);
    QCOMPARE(c.comparison, comparison);
    QCOMPARE(c.setsLyricMetrics, metrics);
    if (metrics) {
        QCOMPARE(c.paneHeight, paneHeight);
        QCOMPARE(c.paneWidth, paneWidth);
        QCOMPARE(c.anchor, anchor);
    }
}

void ContentLayoutTest::areaAtScaleOneIsTheHandheldOne() {
    // A 240 x 268 window at UiScale 1 is the 240 x 320 screen.
    const ScreenMetrics s = ScreenMetrics::ForClient(240, 268, 96, 96);
    QCOMPARE(s.height, 320);
    QCOMPARE(LayOutContent(0, s).area, QRect(7, 68, 227, 171));
}

void ContentLayoutTest::defaultScaleDoublesTheStartingWindow() {
    // UiScale 2: 192 DPI, the starting window 480 x 536, a 480 x 640 screen.
    const ScreenMetrics s = ScreenMetrics::ForClient(480, 536, 192, 192);
    QCOMPARE(s.height, 640);
    QVERIFY(!s.Landscape());
    const ContentLayout c = LayOutContent(1, s);
    // L = 10 + 4, T = 136, W = 480 - 8 - 18, H = 640 - 194 - 104.
    QCOMPARE(c.area, QRect(14, 136, 454, 342));
    QCOMPARE(c.playlist, QRect(14, 136, 454, 170));
    QCOMPARE(c.main, QRect(14, 136 + 171 + 1, 454, 170));
    QCOMPARE(c.anchor, 342 / 4);
}

void ContentLayoutTest::unknownModeShowsPlaylistAndLyrics() {
    const ScreenMetrics s{240, 320, 96, 96};
    for (int bad : {-1, 5, 1000}) {
        const ContentLayout c = LayOutContent(bad, s);
        QCOMPARE(c.mode, 1);
        QCOMPARE(c.playlist, LayOutContent(1, s).playlist);
        QCOMPARE(c.main, LayOutContent(1, s).main);
    }
}

QTEST_GUILESS_MAIN(ContentLayoutTest)
#include "ContentLayoutTest.moc"
