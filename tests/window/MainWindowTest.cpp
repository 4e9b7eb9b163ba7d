// The main window over a real bridge (Null device, a home folder of the test's own): its size at
// the default scale, the display modes laying out the children, the accelerators, files dropped
// from a file manager, minimising without a system tray, the skin following a resize, and the
// exit steps on close.
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <memory>

#include "playlist/Playlist.h"
#include "shell/window/MainWindow.h"
#include "shell/window/PlayerBridge.h"
#include "shell/window/WindowCommands.h"
#include "tests/support/TempDir.h"
#include "tests/window/WindowTestSupport.h"

using namespace tl;

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsAtTwiceTheHandheldSize();
    void modesLayOutTheChildren();
    void acceleratorsRunTheirCommands();
    void droppedFolderIsAddedAndPlayed();
    void dropWhilePlayingOnlyAdds();
    void minimisesNormallyWithoutATray();
    void resizeToLandscapeLaysOutSideBySide();
    void closeRunsTheExitSteps();

private:
    QString WriteTracks(const char* folder, int ms);

    std::unique_ptr<test::TempDir> home_;
    std::unique_ptr<PlayerBridge> bridge_;
    std::unique_ptr<MainWindow> window_;
};

void MainWindowTest::init() {
    home_ = std::make_unique<test::TempDir>("window-main");
    qputenv("TUNELUME_HOME", QByteArray::fromStdString(home_->path()));
    qputenv("TUNELUME_AUDIO", "null");
    bridge_ = std::make_unique<PlayerBridge>();
    bridge_->LoadSettings();
    window_ = std::make_unique<MainWindow>(*bridge_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void MainWindowTest::cleanup() {
    window_.reset();
    bridge_.reset();
    home_.reset();
}

QString MainWindowTest::WriteTracks(const char* folder, int ms) {
    const std::string dir = home_->Dir(folder);
    test::WriteToneWav(dir + "/a.wav", ms);
    test::WriteToneWav(dir + "/b.wav", ms);
    return QString::fromStdString(dir);
}

void MainWindowTest::startsAtTwiceTheHandheldSize() {
    // "UiScale" 2: the 240 x 268 client area of the handheld at twice its size.
    QCOMPARE(window_->centralWidget()->size(), QSize(480, 536));
    const ScreenMetrics s = window_->Screen();
    QCOMPARE(s.height, 536 + 2 * 52);
    QCOMPARE(s.dpiX, window_->logicalDpiX() * 2);
    // The display covers the whole client area.
    QCOMPARE(window_->Display()->geometry(), window_->centralWidget()->rect());
}

void MainWindowTest::modesLayOutTheChildren() {
    QWidget* pane = window_->PlaylistPaneWidget();
    QWidget* main = window_->MainPane();
    QWidget* comparison = window_->ComparisonPane();
    // Mode 1 (the default): playlist over the main pane.
    QCOMPARE(window_->Layout().mode, 1);
    QVERIFY(pane->isVisible() && main->isVisible() && !comparison->isVisible());
    QCOMPARE(pane->geometry(), window_->Layout().playlist);
    QCOMPARE(main->geometry(), window_->Layout().main);

    struct Case {
        int command;
        bool pane, main, comparison;
    };
    const Case cases[] = {{kCmdShowPlaylist, true, false, false},
                          {kCmdShowLyrics, false, true, false},
                          {kCmdShowLyricsComparison, false, true, true},
                          {kCmdShowAll, true, true, true},
                          {kCmdShowPlaylistLyrics, true, true, false}};
    for (const Case& c : cases) {
        window_->RunCommand(c.command);
        QCOMPARE(pane->isVisible(), c.pane);
        QCOMPARE(main->isVisible(), c.main);
        QCOMPARE(comparison->isVisible(), c.comparison);
        const ContentLayout expected = LayOutContent(bridge_->ShowMode(), window_->Screen());
        if (c.pane) QCOMPARE(pane->geometry(), expected.playlist);
        if (c.main) QCOMPARE(main->geometry(), expected.main);
        if (c.comparison) QCOMPARE(comparison->geometry(), expected.comparison);
    }
    // "Lyrics Mode" walks 1 -> 2 -> 3 -> 4 -> 0 -> 1.
    for (int expected : {2, 3, 4, 0, 1}) {
        window_->RunCommand(kCmdLyricsMode);
        QCOMPARE(bridge_->ShowMode(), expected);
        QCOMPARE(window_->Layout().mode, expected);
    }
}

void MainWindowTest::acceleratorsRunTheirCommands() {
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // Ctrl+R steps the repeat mode, Ctrl+H toggles shuffle, Ctrl+F the display mode.
    QCOMPARE(bridge_->Repeat(), 0);
    QTest::keyClick(window_.get(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(bridge_->Repeat(), 1);
    QTest::keyClick(window_.get(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY(bridge_->Shuffle());
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(bridge_->ShowMode(), 2);
    // Ctrl+T lowers the volume a step.
    const quint32 before = bridge_->Volume();
    QTest::keyClick(window_.get(), Qt::Key_T, Qt::ControlModifier);
    QVERIFY((bridge_->Volume() & 0xFFFF) < (before & 0xFFFF));
    // Ctrl+Z plays the selected row; Ctrl+X stops.
    bridge_->Start(QStringList{WriteTracks("keys", 5000)});
    QTRY_COMPARE_WITH_TIMEOUT(bridge_->State(), 1, 10000);
    QTest::keyClick(window_.get(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(bridge_->State(), 0);
    QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(bridge_->State(), 1, 10000);
    // Ctrl+N goes to the next entry and keeps playing.
    QTest::keyClick(window_.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(bridge_->CurrentIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(bridge_->State(), 1, 10000);
}

void MainWindowTest::droppedFolderIsAddedAndPlayed() {
    const QString folder = WriteTracks("dropped", 5000);
    window_->AddDropped({QUrl::fromLocalFile(folder), QUrl("https://example.org/not-a-file.mp3")});
    QCOMPARE(bridge_->Count(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(bridge_->State(), 1, 10000);
    QCOMPARE(bridge_->CurrentIndex(), 0);
}

void MainWindowTest::dropWhilePlayingOnlyAdds() {
    bridge_->Start(QStringList{WriteTracks("playing", 5000) + "/a.wav"});
    QTRY_COMPARE_WITH_TIMEOUT(bridge_->State(), 1, 10000);
    const QString more = WriteTracks("more", 300);
    window_->AddDropped({QUrl::fromLocalFile(more + "/a.wav"), QUrl::fromLocalFile(more + "/b.wav")});
    QCOMPARE(bridge_->Count(), 3);
    // What played goes on playing.
    QCOMPARE(bridge_->CurrentIndex(), 0);
    QCOMPARE(bridge_->State(), 1);
}

void MainWindowTest::minimisesNormallyWithoutATray() {
    QVERIFY(bridge_->TrayIcon());   // the setting is on by default
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    window_->showMinimized();
    QTest::qWait(50);
    QVERIFY(window_->isMinimized());
    QVERIFY(window_->Tray() == nullptr);
    window_->Restore();
    QTRY_VERIFY(!window_->isMinimized());
}

void MainWindowTest::resizeToLandscapeLaysOutSideBySide() {
    const int bar = window_->menuBar()->height();
    window_->resize(640, 480 + bar);
    QTRY_COMPARE(window_->centralWidget()->size(), QSize(640, 480));
    QVERIFY(window_->Layout().landscape);
    window_->RunCommand(kCmdShowLyricsComparison);
    const QRect main = window_->MainPane()->geometry();
    const QRect comparison = window_->ComparisonPane()->geometry();
    QCOMPARE(main.top(), comparison.top());
    QVERIFY(comparison.left() > main.right());
    // The display was rebuilt for the new screen.
    QCOMPARE(window_->Display()->geometry(), QRect(0, 0, 640, 480));
}

void MainWindowTest::closeRunsTheExitSteps() {
    bridge_->Start(QStringList{WriteTracks("closing", 5000)});
    QTRY_COMPARE_WITH_TIMEOUT(bridge_->State(), 1, 10000);
    window_->move(40, 60);
    QTest::qWait(20);
    const QPoint at = window_->pos();
    bool closedHeard = false;
    connect(window_.get(), &MainWindow::closed, this, [&] { closedHeard = true; });
    window_->RunCommand(kCmdExit);
    QVERIFY(closedHeard);
    QVERIFY(bridge_->Exited());
    QCOMPARE(bridge_->State(), 0);
    QCOMPARE(bridge_->WindowPosition(), at);
    const test::Bytes m3u = test::ReadBytes(home_->Path("Cadenzo.m3u"));
    QVERIFY(std::string(m3u.begin(), m3u.end()).find("closing/a.wav") != std::string::npos);
    const test::Bytes reg = test::ReadBytes(home_->Path("registry.reg"));
    const std::string text(reg.begin(), reg.end());
    char left[64];
    std::snprintf(left, sizeof left, "\"Window Left\"=dword:%08x", static_cast<unsigned>(at.x()));
    QVERIFY2(text.find(left) != std::string::npos, text.c_str());
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
