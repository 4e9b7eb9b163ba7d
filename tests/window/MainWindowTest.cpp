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
#include "tests/support/WindowRig.h"
#include "tests/window/WindowTestSupport.h"

using namespace tl;

// Drives a whole player window through commands, key clicks, drops and resizes, then reads the
// outcome from the bridge and from the child widgets' visibility and geometry. Qt Test runs init
// before and cleanup after each test slot, so a mode, volume or playlist changed by one test does
// not reach the next. Pane rectangles are compared with the layout code's own results: these tests
// prove that the children follow the layout, not that its arithmetic is right. Tests that need
// sound write tone files first and wait for state 1, playing, before they go on.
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
    // Declared outside the slots section, so Qt Test does not run it as a test.
    QString WriteTracks(const char* folder, int ms);

    std::unique_ptr<test::WindowRig> rig_;
};

void MainWindowTest::init() {
    rig_ = std::make_unique<test::WindowRig>("window-main");
    // When this check fails, Qt Test skips the test function instead of running it on a window
    // that is not ready.
    QVERIFY(rig_->Exposed());
}

// Also runs after a failed check, so the old rig is gone before init builds the next.
void MainWindowTest::cleanup() { rig_.reset(); }

// Puts two tracks in the folder and returns its path, so a caller can pass the folder for two
// entries or append a file name for one. Tests that need playback to last ask for 5000 ms, so that
// the first track does not end during the checks.
QString MainWindowTest::WriteTracks(const char* folder, int ms) {
    const std::string dir = rig_->home.Dir(folder);
    test::WriteToneWav(dir + "/a.wav", ms);
    test::WriteToneWav(dir + "/b.wav", ms);
    return QString::fromStdString(dir);
}

void MainWindowTest::startsAtTwiceTheHandheldSize() {
    // "UiScale" 2: the 240 x 268 client area of the handheld at twice its size.
    QCOMPARE(rig_->window->centralWidget()->size(), QSize(480, 536));
    const ScreenMetrics s = rig_->window->Screen();
    // The handheld's screen is 52 rows higher than its client area (320 - 268), and those rows
    // double too: 536 + 104 = 640.
    QCOMPARE(s.height, 536 + 2 * 52);
    QCOMPARE(s.dpiX, rig_->window->logicalDpiX() * 2);
    // The display covers the whole client area.
    QCOMPARE(rig_->window->Display()->geometry(), rig_->window->centralWidget()->rect());
}

void MainWindowTest::modesLayOutTheChildren() {
    QWidget* pane = rig_->window->PlaylistPaneWidget();
    QWidget* main = rig_->window->MainPane();
    QWidget* comparison = rig_->window->ComparisonPane();
    // Mode 1 (the default): playlist over the main pane.
    QCOMPARE(rig_->window->Layout().mode, 1);
    QVERIFY(pane->isVisible() && main->isVisible() && !comparison->isVisible());
    QCOMPARE(pane->geometry(), rig_->window->Layout().playlist);
    QCOMPARE(main->geometry(), rig_->window->Layout().main);

    struct Case {
        int command;
        bool pane, main, comparison;
    };
    // The order matters at the end: the last case leaves mode 1, from which the walk below must
    // reach 2 on its first step.
    const Case cases[] = {{kCmdShowPlaylist, true, false, false},
                          {kCmdShowLyrics, false, true, false},
                          {kCmdShowLyricsComparison, false, true, true},
                          {kCmdShowAll, true, true, true},
                          {kCmdShowPlaylistLyrics, true, true, false}};
    for (const Case& c : cases) {
        rig_->window->RunCommand(c.command);
        QCOMPARE(pane->isVisible(), c.pane);
        QCOMPARE(main->isVisible(), c.main);
        QCOMPARE(comparison->isVisible(), c.comparison);
        // Worked out afresh from the bridge's mode, so a window still holding its previous layout
        // would fail. Hidden panes are not compared, as the layout gives them no rectangle.
        const ContentLayout expected = LayOutContent(rig_->bridge->ShowMode(), rig_->window->Screen());
        if (c.pane) QCOMPARE(pane->geometry(), expected.playlist);
        if (c.main) QCOMPARE(main->geometry(), expected.main);
        if (c.comparison) QCOMPARE(comparison->geometry(), expected.comparison);
    }
    // "Lyrics Mode" walks 1 -> 2 -> 3 -> 4 -> 0 -> 1.
    for (int expected : {2, 3, 4, 0, 1}) {
        rig_->window->RunCommand(kCmdLyricsMode);
        QCOMPARE(rig_->bridge->ShowMode(), expected);
        // Checked apart from the bridge's mode, to catch a step that is stored but not laid out.
        QCOMPARE(rig_->window->Layout().mode, expected);
    }
}

void MainWindowTest::acceleratorsRunTheirCommands() {
    rig_->window->activateWindow();
    // Qt delivers window shortcuts only in the active window, so the key clicks must wait for
    // this.
    QVERIFY(QTest::qWaitForWindowActive(rig_->window.get()));
    // Ctrl+R steps the repeat mode, Ctrl+H toggles shuffle, Ctrl+F the display mode.
    QCOMPARE(rig_->bridge->Repeat(), 0);
    QTest::keyClick(rig_->window.get(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(rig_->bridge->Repeat(), 1);
    QTest::keyClick(rig_->window.get(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY(rig_->bridge->Shuffle());
    QTest::keyClick(rig_->window.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(rig_->bridge->ShowMode(), 2);
    // Ctrl+T lowers the volume a step.
    const quint32 before = rig_->bridge->Volume();
    QTest::keyClick(rig_->window.get(), Qt::Key_T, Qt::ControlModifier);
    // Without the mask the upper 16 bits would outweigh the lower ones and decide the comparison.
    QVERIFY((rig_->bridge->Volume() & 0xFFFF) < (before & 0xFFFF));
    // Ctrl+Z plays the selected row; Ctrl+X stops.
    rig_->bridge->Start(QStringList{WriteTracks("keys", 5000)});
    // Playing is reached some time after the request, so it is polled; the stop below must already
    // show when the key click returns.
    QTRY_COMPARE_WITH_TIMEOUT(rig_->bridge->State(), 1, 10000);
    QTest::keyClick(rig_->window.get(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(rig_->bridge->State(), 0);
    QTest::keyClick(rig_->window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(rig_->bridge->State(), 1, 10000);
    // Ctrl+N goes to the next entry and keeps playing.
    QTest::keyClick(rig_->window.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(rig_->bridge->CurrentIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(rig_->bridge->State(), 1, 10000);
}

void MainWindowTest::droppedFolderIsAddedAndPlayed() {
    const QString folder = WriteTracks("dropped", 5000);
    rig_->window->AddDropped({QUrl::fromLocalFile(folder), QUrl("https://example.org/not-a-file.mp3")});
    // The folder alone accounts for both entries, so the web address added none.
    QCOMPARE(rig_->bridge->Count(), 2);
    // Nothing here calls Start: the drop itself has to set the stopped player going.
    QTRY_COMPARE_WITH_TIMEOUT(rig_->bridge->State(), 1, 10000);
    QCOMPARE(rig_->bridge->CurrentIndex(), 0);
}

void MainWindowTest::dropWhilePlayingOnlyAdds() {
    // One file rather than the folder, so the count after the drop is 1 + 2 = 3.
    rig_->bridge->Start(QStringList{WriteTracks("playing", 5000) + "/a.wav"});
    QTRY_COMPARE_WITH_TIMEOUT(rig_->bridge->State(), 1, 10000);
    const QString more = WriteTracks("more", 300);
    rig_->window->AddDropped({QUrl::fromLocalFile(more + "/a.wav"), QUrl::fromLocalFile(more + "/b.wav")});
    QCOMPARE(rig_->bridge->Count(), 3);
    // What played goes on playing.
    QCOMPARE(rig_->bridge->CurrentIndex(), 0);
    QCOMPARE(rig_->bridge->State(), 1);
}

void MainWindowTest::minimisesNormallyWithoutATray() {
    QVERIFY(rig_->bridge->TrayIcon());   // the setting is on by default
    // A precondition: on a desktop that offers a tray this test fails here.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    rig_->window->showMinimized();
    // Runs the event loop so that the window state change is handled before the checks.
    QTest::qWait(50);
    QVERIFY(rig_->window->isMinimized());
    QVERIFY(rig_->window->Tray() == nullptr);
    rig_->window->Restore();
    QTRY_VERIFY(!rig_->window->isMinimized());
}

void MainWindowTest::resizeToLandscapeLaysOutSideBySide() {
    const int bar = rig_->window->menuBar()->height();
    // The menu bar takes its height from the window, so it is added to leave 480 for the central
    // widget.
    rig_->window->resize(640, 480 + bar);
    QTRY_COMPARE(rig_->window->centralWidget()->size(), QSize(640, 480));
    QVERIFY(rig_->window->Layout().landscape);
    rig_->window->RunCommand(kCmdShowLyricsComparison);
    const QRect main = rig_->window->MainPane()->geometry();
    const QRect comparison = rig_->window->ComparisonPane()->geometry();
    QCOMPARE(main.top(), comparison.top());
    // QRect::right() is left + width - 1, so this holds as soon as the panes share no column.
    // Stacked as in portrait, they would have the same left edge.
    QVERIFY(comparison.left() > main.right());
    // The display was rebuilt for the new screen.
    QCOMPARE(rig_->window->Display()->geometry(), QRect(0, 0, 640, 480));
}

void MainWindowTest::closeRunsTheExitSteps() {
    rig_->bridge->Start(QStringList{WriteTracks("closing", 5000)});
    QTRY_COMPARE_WITH_TIMEOUT(rig_->bridge->State(), 1, 10000);
    rig_->window->move(40, 60);
    QTest::qWait(20);
    // Read back instead of assuming 40, 60, since the platform may place the window elsewhere.
    const QPoint at = rig_->window->pos();
    bool closedHeard = false;
    // Sender and receiver share a thread, so the lambda runs inside the emit and the flag can be
    // checked right after the command.
    connect(rig_->window.get(), &MainWindow::closed, this, [&] { closedHeard = true; });
    rig_->window->RunCommand(kCmdExit);
    QVERIFY(closedHeard);
    QVERIFY(rig_->bridge->Exited());
    QCOMPARE(rig_->bridge->State(), 0);
    QCOMPARE(rig_->bridge->WindowPosition(), at);
    // Read without waiting: the playlist and the registry file must be on disk by the time the
    // exit command returns.
    const test::Bytes m3u = test::ReadBytes(rig_->home.Path("Cadenzo.m3u"));
    QVERIFY(std::string(m3u.begin(), m3u.end()).find("closing/a.wav") != std::string::npos);
    const test::Bytes reg = test::ReadBytes(rig_->home.Path("registry.reg"));
    const std::string text(reg.begin(), reg.end());
    char left[64];
    // The value is written as eight hexadecimal digits padded with zeros: an x of 40 gives
    // dword:00000028.
    std::snprintf(left, sizeof left, "\"Window Left\"=dword:%08x", static_cast<unsigned>(at.x()));
    QVERIFY2(text.find(left) != std::string::npos, text.c_str());
}

// Widgets need the QApplication this macro creates; the guiless variant makes only a
// QCoreApplication.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
