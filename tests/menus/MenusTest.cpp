// The window's menus over a real bridge (Null device, a home folder of the test's own): the check
// marks and enabled states set as a popup opens, the "BookMark" items, the context menus, the
// volume commands with their clamps and message, "Always on top", "Play/Stop", A-B marks on the
// display and their repeat, the commands whose dialogs come later, and the accelerators.
#include <QTimer>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <fstream>
#include <memory>

#include "platform/Text.h"
#include "playlist/Playlist.h"
#include "settings/MainSettings.h"
#include "shell/window/CommandDialogs.h"
#include "shell/window/MainWindow.h"
#include "shell/window/PlayerBridge.h"
#include "shell/window/WindowCommands.h"
#include "shell/window/WindowMenus.h"
#include "skin/PlayerDisplay.h"
#include "tests/support/TempDir.h"
#include "tests/window/WindowTestSupport.h"

using namespace tl;

namespace {

// The ids of a menu's items in order, 0 for a separator, -1 for a sub-menu.
QList<int> Ids(const QMenu* menu) {
    QList<int> out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? 0 : a->menu() ? -1 : a->data().toInt());
    return out;
}

// Opens the popup the way a click does (its aboutToShow runs), then closes it again.
void OpenAndClose(QMenu* menu) {
    menu->popup(QPoint(10, 10));
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
}

bool Checked(const QMenu* menu, int id) {
    QAction* a = WindowMenus::Item(menu, id);
    return a && a->isChecked();
}

}  // namespace

class MenusTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void playMenuChecksRepeatAndShuffle();
    void toolMenuChecksModesAndTheEditorWantsLyrics();
    void bookmarkPopupFollowsTheSlots();
    void contextMenusOfferTheirCommands();
    void trayMenuChecksItsModes();
    void volumeCommandsClampAndShowTheMessage();
    void lyricsModeGoesFromAllToPlaylistToBoth();
    void alwaysOnTopTogglesTheWindowFlag();
    void playStopStopsOnlyTheCurrentEntry();
    void marksShowOnTheDisplayRepeatAndClearOnANewEntry();
    void laterDialogsCommandsDoNothingVisible();
    void effectsCommandOpensTheSheet();
    void optionsCommandOpensTheSheet();
    void sleepTimerRunsWhileArmed();

private:
    QString WriteTracks(const char* folder, int ms);

    std::unique_ptr<test::TempDir> home_;
    std::unique_ptr<PlayerBridge> bridge_;
    std::unique_ptr<MainWindow> window_;
};

void MenusTest::init() {
    home_ = std::make_unique<test::TempDir>("menus");
    qputenv("TUNELUME_HOME", QByteArray::fromStdString(home_->path()));
    qputenv("TUNELUME_AUDIO", "null");
    bridge_ = std::make_unique<PlayerBridge>();
    bridge_->LoadSettings();
    window_ = std::make_unique<MainWindow>(*bridge_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void MenusTest::cleanup() {
    window_.reset();
    bridge_.reset();
    home_.reset();
}

QString MenusTest::WriteTracks(const char* folder, int ms) {
    const std::string dir = home_->Dir(folder);
    test::WriteToneWav(dir + "/a.wav", ms);
    test::WriteToneWav(dir + "/b.wav", ms);
    return QString::fromStdString(dir);
}

void MenusTest::playMenuChecksRepeatAndShuffle() {
    QMenu* play = window_->Menus().PlayMenu();
    struct Case {
        int command;
        int repeatChecked;
        bool shuffle;
    };
    const Case cases[] = {{kCmdRepeatOne, kCmdRepeatOne, false},
                          {kCmdShuffle, kCmdRepeatOne, true},
                          {kCmdRepeat, kCmdRepeatNone, true},
                          {kCmdRepeatAll, kCmdRepeatAll, true},
                          {kCmdShuffle, kCmdRepeatAll, false}};
    for (const Case& c : cases) {
        window_->RunCommand(c.command);
        OpenAndClose(play);
        for (int id : {kCmdRepeatNone, kCmdRepeatAll, kCmdRepeatOne}) QCOMPARE(Checked(play, id), id == c.repeatChecked);
        QCOMPARE(Checked(play, kCmdShuffle), c.shuffle);
    }
    // The items are the menu's: choosing one runs its command.
    WindowMenus::Item(play, kCmdRepeatOne)->trigger();
    QCOMPARE(bridge_->Repeat(), 2);
}

void MenusTest::toolMenuChecksModesAndTheEditorWantsLyrics() {
    QMenu* tool = window_->Menus().ToolMenu();
    window_->RunCommand(kCmdShowLyricsComparison);
    window_->RunCommand(kCmdScrollSentence);
    OpenAndClose(tool);
    for (int m = 0; m < 5; ++m) QCOMPARE(Checked(tool, kShowModeCommands[m]), m == 3);
    QCOMPARE(Checked(tool, kCmdOneSentence), false);
    QCOMPARE(Checked(tool, kCmdScrollSentence), true);
    QCOMPARE(Checked(tool, kCmdMultiSentence), false);
    QVERIFY(!WindowMenus::Item(tool, kCmdLyricsEditor)->isEnabled());

    // A track with lyrics beside it: the editor item comes alive.
    const QString dir = WriteTracks("lyrics", 300);
    std::ofstream(dir.toStdString() + "/a.lrc") << "[00:00.10]hello\n";
    bridge_->List().AddEntry(PathFromNative((dir + "/a.wav").toStdString()));
    bridge_->List().OpenEntry(0);
    WindowMenus::Item(tool, kCmdOneSentence)->trigger();
    OpenAndClose(tool);
    QVERIFY(WindowMenus::Item(tool, kCmdLyricsEditor)->isEnabled());
    QCOMPARE(bridge_->Settings().sentenceMode, 0);
    QCOMPARE(Checked(tool, kCmdOneSentence), true);
    QCOMPARE(Checked(tool, kCmdScrollSentence), false);
}

void MenusTest::bookmarkPopupFollowsTheSlots() {
    QMenu* file = window_->Menus().FileMenu();
    QMenu* marks = window_->Menus().BookmarkMenu();
    OpenAndClose(file);
    // No bookmarks: "Manage..." alone, no separator.
    QCOMPARE(Ids(marks), QList<int>{kCmdManageBookmarks});

    const QString dir = WriteTracks("marked", 300);
    Bookmarks& saved = bridge_->Settings().bookmarks;
    saved.Set(4, PathFromNative((dir + "/b.wav").toStdString()));
    saved.Set(1, PathFromNative((dir + "/a.wav").toStdString()));
    OpenAndClose(file);
    QCOMPARE(Ids(marks), (QList<int>{kCmdBookmarkFirst + 1, kCmdBookmarkFirst + 4, 0, kCmdManageBookmarks}));
    QCOMPARE(marks->actions()[0]->text(), QStringLiteral("a"));
    QCOMPARE(marks->actions()[1]->text(), QStringLiteral("b"));

    // Opened again after a change: rebuilt, not added to.
    saved.Set(1, u"");
    OpenAndClose(file);
    QCOMPARE(Ids(marks), (QList<int>{kCmdBookmarkFirst + 4, 0, kCmdManageBookmarks}));

    // Choosing one replaces the playlist without playing.
    bridge_->List().AddEntry(PathFromNative((dir + "/a.wav").toStdString()));
    bridge_->List().AddEntry(PathFromNative((dir + "/a.wav").toStdString()));
    marks->actions()[0]->trigger();
    QCOMPARE(bridge_->Count(), 1);
    QCOMPARE(bridge_->EntryText(0), QStringLiteral("b"));
    QCOMPARE(bridge_->State(), 0);
}

void MenusTest::contextMenusOfferTheirCommands() {
    WindowMenus& menus = window_->Menus();
    QVERIFY(!menus.MakeRowMenu(0));
    QCOMPARE(Ids(menus.MakeRowMenu(1).get()), (QList<int>{kCmdPlay, kCmdDownloadLyrics, 0, kCmdAddFile, kCmdUp, kCmdDown,
                                                          kCmdDelete, 0, kCmdByFileName}));
    QCOMPARE(Ids(menus.MakeRowMenu(3).get()), (QList<int>{kCmdAddFile, kCmdUp, kCmdDown, kCmdDelete, 0, kCmdByFileName}));

    window_->RunCommand(kCmdShowAll);
    window_->RunCommand(kCmdMultiSentence);
    const std::unique_ptr<QMenu> modes = menus.MakeModeMenu();
    QCOMPARE(Ids(modes.get()), (QList<int>{kCmdShowPlaylist, kCmdShowPlaylistLyrics, kCmdShowLyrics,
                                           kCmdShowLyricsComparison, kCmdShowAll, 0, kCmdOneSentence,
                                           kCmdMultiSentence, kCmdScrollSentence}));
    for (QAction* a : modes->actions()) {
        if (a->isSeparator()) continue;
        const int id = a->data().toInt();
        QCOMPARE(a->isChecked(), id == kCmdShowAll || id == kCmdMultiSentence);
    }
    // A mode chosen there applies at once.
    WindowMenus::Item(modes.get(), kCmdShowLyrics)->trigger();
    QCOMPARE(window_->Layout().mode, 2);
}

void MenusTest::trayMenuChecksItsModes() {
    QMenu* tray = window_->Menus().TrayMenu();
    window_->RunCommand(kCmdRepeatAll);
    window_->RunCommand(kCmdShuffle);
    window_->RunCommand(kCmdAlwaysOnTop);
    OpenAndClose(tray);
    QCOMPARE(Checked(tray, kCmdRepeatAll), true);
    QCOMPARE(Checked(tray, kCmdRepeatNone), false);
    QCOMPARE(Checked(tray, kCmdShuffle), true);
    QCOMPARE(Checked(tray, kCmdAlwaysOnTop), true);
    window_->RunCommand(kCmdAlwaysOnTop);
    OpenAndClose(tray);
    QCOMPARE(Checked(tray, kCmdAlwaysOnTop), false);
}

void MenusTest::volumeCommandsClampAndShowTheMessage() {
    // At full volume a step up changes nothing but the title, which shows the volume message.
    bridge_->SetVolume(0xFFFFFFFFu);
    QWidget* display = window_->Display();
    display->repaint();
    const QImage before = display->grab().toImage();
    window_->RunCommand(kCmdVolumeUp);
    QCOMPARE(bridge_->Volume(), 0xFFFFFFFFu);
    display->repaint();
    QVERIFY(display->grab().toImage() != before);

    struct Case {
        quint32 from;
        int command;
        quint32 to;
    };
    const Case cases[] = {{64224u << 16 | 64224u, kCmdVolumeUp, 0xFFFFFFFFu},
                          {1309u << 16 | 1309u, kCmdVolumeDown, 0u},
                          {32768u << 16 | 1309u, kCmdVolumeDown, 31458u << 16 | 0u}};
    for (const Case& c : cases) {
        bridge_->SetVolume(c.from);
        window_->RunCommand(c.command);
        QCOMPARE(bridge_->Volume(), c.to);
    }
}

void MenusTest::lyricsModeGoesFromAllToPlaylistToBoth() {
    window_->RunCommand(kCmdShowAll);
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(bridge_->ShowMode(), 0);
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(bridge_->ShowMode(), 1);
}

void MenusTest::alwaysOnTopTogglesTheWindowFlag() {
    const QSize size = window_->size();
    window_->RunCommand(kCmdAlwaysOnTop);
    QVERIFY(window_->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window_->isVisible());
    QCOMPARE(window_->size(), size);
    window_->RunCommand(kCmdAlwaysOnTop);
    QVERIFY(!(window_->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(window_->isVisible());
    QCOMPARE(bridge_->Settings().windowTopMost, 0);
}

void MenusTest::playStopStopsOnlyTheCurrentEntry() {
    auto* pane = qobject_cast<QAbstractItemView*>(window_->PlaylistPaneWidget());
    bridge_->Start(QStringList{WriteTracks("playstop", 5000)});
    QTRY_COMPARE_WITH_TIMEOUT(bridge_->State(), 1, 10000);
    // The other row selected: it plays.
    pane->setCurrentIndex(pane->model()->index(1, 0));
    window_->RunCommand(kCmdPlayStop);
    QCOMPARE(bridge_->CurrentIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(bridge_->State(), 1, 10000);
    // The playing row selected: it stops.
    pane->setCurrentIndex(pane->model()->index(1, 0));
    window_->RunCommand(kCmdPlayStop);
    QCOMPARE(bridge_->State(), 0);
    // Stopped: it plays again.
    window_->RunCommand(kCmdPlayStop);
    QTRY_COMPARE_WITH_TIMEOUT(bridge_->State(), 1, 10000);
}

void MenusTest::marksShowOnTheDisplayRepeatAndClearOnANewEntry() {
    bridge_->Start(QStringList{WriteTracks("marks", 20000)});
    QTRY_COMPARE_WITH_TIMEOUT(bridge_->State(), 1, 10000);
    auto* display = static_cast<PlayerDisplay*>(window_->Display());
    const QRect bar = display->Layout().MarkBox(10000, 20000).united(display->Layout().MarkBox(2000, 20000));
    display->repaint();
    const QImage before = display->grab(bar).toImage();

    QVERIFY(bridge_->Seek(2000));
    window_->RunCommand(kCmdMarkAB);
    QVERIFY(bridge_->MarkA() >= 2000);
    QVERIFY(bridge_->Seek(10000));
    window_->RunCommand(kCmdMarkAB);
    QVERIFY(bridge_->MarkB() >= 10000);
    QVERIFY(bridge_->PositionMs() < 10000);
    display->repaint();
    QVERIFY(display->grab(bar).toImage() != before);

    // Past B, the position update brings playback back to A.
    QVERIFY(bridge_->Seek(15000));
    QTRY_VERIFY_WITH_TIMEOUT(bridge_->PositionMs() < 9000, 5000);

    // Another entry starts: no marks, and none drawn.
    bridge_->List().PlayEntry(1);
    QCOMPARE(bridge_->MarkA(), -1);
    QCOMPARE(bridge_->MarkB(), -1);
    display->repaint();
    QCOMPARE(display->grab(bar).toImage(), before);
}

void MenusTest::effectsCommandOpensTheSheet() {
    QString shown;
    QTimer::singleShot(0, window_.get(), [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->windowTitle();
            modal->close();
        }
    });
    window_->RunCommand(kCmdEffects);
    QCOMPARE(shown, QStringLiteral("Effect"));
}

void MenusTest::optionsCommandOpensTheSheet() {
    QString shown;
    QTimer::singleShot(0, window_.get(), [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->windowTitle();
            modal->close();
        }
    });
    window_->RunCommand(kCmdOptions);
    QCOMPARE(shown, QStringLiteral("Options"));
}

void MenusTest::laterDialogsCommandsDoNothingVisible() {
    bridge_->Start(QStringList{WriteTracks("later", 300)});
    window_->Dialogs().SetChooser([](ChooserState&, QWidget*) { return int(kChooserCancel); });
    const int count = bridge_->Count();
    // "About", "Sleep timer" (tests/pages), "Options" and "Modify Playlist" open their dialogs now.
    for (int id : {int(kCmdLyricsEditor), int(kCmdDisplayPower), int(kCmdHold),
                   int(kCmdHoldDisplay), int(kCmdBacklight), int(kCmdShowMenu), 12345}) {
        window_->RunCommand(id);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(window_->isVisible());
    }
    QCOMPARE(bridge_->Count(), count);
}

void MenusTest::sleepTimerRunsWhileArmed() {
    QVERIFY(!window_->SleepTimerActive());
    window_->SetSleepTimer(true);
    QVERIFY(window_->SleepTimerActive());
    QVERIFY(bridge_->SleepTimerArmed());
    window_->SetSleepTimer(false);
    QVERIFY(!window_->SleepTimerActive());
    QVERIFY(!bridge_->SleepTimerArmed());
}

QTEST_MAIN(MenusTest)
#include "MenusTest.moc"
