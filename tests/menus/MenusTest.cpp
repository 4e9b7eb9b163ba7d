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
#include "tests/support/WindowRig.h"
#include "tests/window/WindowTestSupport.h"

using namespace tl;

namespace {

// The ids of a menu's items in order, 0 for a separator, -1 for a sub-menu.
QList<int> Ids(const QMenu* menu) {
    QList<int> out;
    // The separator test comes first and the sub-menu test second, so data is read only from plain
    // items. An item without data would also give 0 here, as an empty QVariant converts to 0.
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? 0 : a->menu() ? -1 : a->data().toInt());
    return out;
}

// Opens the popup the way a click does (its aboutToShow runs), then closes it again.
void OpenAndClose(QMenu* menu) {
    // popup returns at once, where exec would block until the menu closes. If the wait below
    // fails, it leaves only this helper: the failure is recorded, the menu stays open and the
    // calling test goes on.
    menu->popup(QPoint(10, 10));
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
}

// A null from Item counts as unchecked, so an expected false also passes when the menu has no such
// item. The check state lives in the QAction, so it can be read after the popup has closed.
bool Checked(const QMenu* menu, int id) {
    QAction* a = WindowMenus::Item(menu, id);
    return a && a->isChecked();
}

}  // namespace

// Qt Test calls init and cleanup around every test slot, so each test starts with a new window,
// bridge and home folder. The toggling commands rely on this: a test that runs one once expects it
// to switch from off to on.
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

    // Held by pointer so that cleanup can destroy the whole rig and the next init can build
    // another.
    std::unique_ptr<test::WindowRig> rig_;
};

// If the window is not exposed, the QVERIFY fails init and Qt Test skips the test slot that would
// have followed.
void MenusTest::init() {
    rig_ = std::make_unique<test::WindowRig>("menus");
    QVERIFY(rig_->Exposed());
}

void MenusTest::cleanup() { rig_.reset(); }

// Writes a.wav and b.wav, each ms long, and returns their folder. Tests that only need entries ask
// for 300 ms; those that must still be playing after several steps ask for 5 or 20 seconds.
QString MenusTest::WriteTracks(const char* folder, int ms) {
    const std::string dir = rig_->home.Dir(folder);
    test::WriteToneWav(dir + "/a.wav", ms);
    test::WriteToneWav(dir + "/b.wav", ms);
    return QString::fromStdString(dir);
}

void MenusTest::playMenuChecksRepeatAndShuffle() {
    QMenu* play = rig_->window->Menus().PlayMenu();
    struct Case {
        int command;
        int repeatChecked;
        bool shuffle;
    };
    // The rows run in order on one window and each builds on the one before. Shuffle goes on in
    // the second row and stays on until the fifth, and kCmdRepeat in the third row steps from
    // repeat-one round to none.
    const Case cases[] = {{kCmdRepeatOne, kCmdRepeatOne, false},
                          {kCmdShuffle, kCmdRepeatOne, true},
                          {kCmdRepeat, kCmdRepeatNone, true},
                          {kCmdRepeatAll, kCmdRepeatAll, true},
                          {kCmdShuffle, kCmdRepeatAll, false}};
    for (const Case& c : cases) {
        rig_->window->RunCommand(c.command);
        OpenAndClose(play);
        // All three repeat items are compared, so a stale mark left on the previous mode fails as
        // well as a missing one.
        for (int id : {kCmdRepeatNone, kCmdRepeatAll, kCmdRepeatOne}) QCOMPARE(Checked(play, id), id == c.repeatChecked);
        QCOMPARE(Checked(play, kCmdShuffle), c.shuffle);
    }
    // The items are the menu's: choosing one runs its command.
    WindowMenus::Item(play, kCmdRepeatOne)->trigger();
    // The last row above left the mode at repeat-all, so 2 can only come from the triggered item.
    QCOMPARE(rig_->bridge->Repeat(), 2);
}

void MenusTest::toolMenuChecksModesAndTheEditorWantsLyrics() {
    QMenu* tool = rig_->window->Menus().ToolMenu();
    rig_->window->RunCommand(kCmdShowLyricsComparison);
    rig_->window->RunCommand(kCmdScrollSentence);
    OpenAndClose(tool);
    // kCmdShowLyricsComparison is entry 3 of kShowModeCommands, so that item alone may be checked
    // among the five.
    for (int m = 0; m < 5; ++m) QCOMPARE(Checked(tool, kShowModeCommands[m]), m == 3);
    QCOMPARE(Checked(tool, kCmdOneSentence), false);
    QCOMPARE(Checked(tool, kCmdScrollSentence), true);
    QCOMPARE(Checked(tool, kCmdMultiSentence), false);
    QVERIFY(!WindowMenus::Item(tool, kCmdLyricsEditor)->isEnabled());

    // A track with lyrics beside it: the editor item comes alive.
    const QString dir = WriteTracks("lyrics", 300);
    // The temporary stream closes at the end of this statement, so the lyrics are on disk before
    // OpenEntry looks for them.
    std::ofstream(dir.toStdString() + "/a.lrc") << "[00:00.10]hello\n";
    rig_->bridge->List().AddEntry(PathFromNative((dir + "/a.wav").toStdString()));
    rig_->bridge->List().OpenEntry(0);
    // The popup is closed while this runs. It has to be opened again before the marks and the
    // editor item are compared, because they are brought up to date on opening.
    WindowMenus::Item(tool, kCmdOneSentence)->trigger();
    OpenAndClose(tool);
    QVERIFY(WindowMenus::Item(tool, kCmdLyricsEditor)->isEnabled());
    QCOMPARE(rig_->bridge->Settings().sentenceMode, 0);
    QCOMPARE(Checked(tool, kCmdOneSentence), true);
    QCOMPARE(Checked(tool, kCmdScrollSentence), false);
}

void MenusTest::bookmarkPopupFollowsTheSlots() {
    QMenu* file = rig_->window->Menus().FileMenu();
    QMenu* marks = rig_->window->Menus().BookmarkMenu();
    // Only the File menu is opened. The bookmark sub-menu must be filled by that, without being
    // shown itself.
    OpenAndClose(file);
    // No bookmarks: "Manage..." alone, no separator.
    QCOMPARE(Ids(marks), QList<int>{kCmdManageBookmarks});

    const QString dir = WriteTracks("marked", 300);
    // A reference into the bridge's live settings, so each Set below is what the next opening of
    // the menu reads.
    Bookmarks& saved = rig_->bridge->Settings().bookmarks;
    // Slot 4 is filled before slot 1, so the order checked below has to come from the slot numbers
    // and not from the order of saving.
    saved.Set(4, PathFromNative((dir + "/b.wav").toStdString()));
    saved.Set(1, PathFromNative((dir + "/a.wav").toStdString()));
    OpenAndClose(file);
    // An item's id is kCmdBookmarkFirst plus its slot. Empty slots are skipped but not renumbered,
    // so slots 1 and 4 give offsets 1 and 4.
    QCOMPARE(Ids(marks), (QList<int>{kCmdBookmarkFirst + 1, kCmdBookmarkFirst + 4, 0, kCmdManageBookmarks}));
    QCOMPARE(marks->actions()[0]->text(), QStringLiteral("a"));
    QCOMPARE(marks->actions()[1]->text(), QStringLiteral("b"));

    // Opened again after a change: rebuilt, not added to.
    saved.Set(1, u"");
    OpenAndClose(file);
    QCOMPARE(Ids(marks), (QList<int>{kCmdBookmarkFirst + 4, 0, kCmdManageBookmarks}));

    // Choosing one replaces the playlist without playing.
    rig_->bridge->List().AddEntry(PathFromNative((dir + "/a.wav").toStdString()));
    // With two entries in the list, a count of 1 afterwards proves that the list was replaced;
    // adding to it would give 3.
    rig_->bridge->List().AddEntry(PathFromNative((dir + "/a.wav").toStdString()));
    marks->actions()[0]->trigger();
    QCOMPARE(rig_->bridge->Count(), 1);
    QCOMPARE(rig_->bridge->EntryText(0), QStringLiteral("b"));
    QCOMPARE(rig_->bridge->State(), 0);
}

void MenusTest::contextMenusOfferTheirCommands() {
    WindowMenus& menus = rig_->window->Menus();
    // An argument of 0 gives a null pointer, so a caller must test the result before using the
    // menu.
    QVERIFY(!menus.MakeRowMenu(0));
    QCOMPARE(Ids(menus.MakeRowMenu(1).get()), (QList<int>{kCmdPlay, kCmdDownloadLyrics, 0, kCmdAddFile, kCmdUp, kCmdDown,
                                                          kCmdDelete, 0, kCmdByFileName}));
    // With 3 instead of 1, the play and lyrics download items go, and their separator goes with
    // them.
    QCOMPARE(Ids(menus.MakeRowMenu(3).get()), (QList<int>{kCmdAddFile, kCmdUp, kCmdDown, kCmdDelete, 0, kCmdByFileName}));

    rig_->window->RunCommand(kCmdShowAll);
    rig_->window->RunCommand(kCmdMultiSentence);
    // This menu is read without being opened, so its check marks must already be right when it is
    // made. That is why both modes are set first.
    const std::unique_ptr<QMenu> modes = menus.MakeModeMenu();
    QCOMPARE(Ids(modes.get()), (QList<int>{kCmdShowPlaylist, kCmdShowPlaylistLyrics, kCmdShowLyrics,
                                           kCmdShowLyricsComparison, kCmdShowAll, 0, kCmdOneSentence,
                                           kCmdMultiSentence, kCmdScrollSentence}));
    for (QAction* a : modes->actions()) {
        if (a->isSeparator()) continue;
        const int id = a->data().toInt();
        // Exactly two items are checked, one from the show modes and one from the sentence modes.
        QCOMPARE(a->isChecked(), id == kCmdShowAll || id == kCmdMultiSentence);
    }
    // A mode chosen there applies at once.
    WindowMenus::Item(modes.get(), kCmdShowLyrics)->trigger();
    QCOMPARE(rig_->window->Layout().mode, 2);
}

void MenusTest::trayMenuChecksItsModes() {
    QMenu* tray = rig_->window->Menus().TrayMenu();
    rig_->window->RunCommand(kCmdRepeatAll);
    rig_->window->RunCommand(kCmdShuffle);
    rig_->window->RunCommand(kCmdAlwaysOnTop);
    OpenAndClose(tray);
    QCOMPARE(Checked(tray, kCmdRepeatAll), true);
    QCOMPARE(Checked(tray, kCmdRepeatNone), false);
    QCOMPARE(Checked(tray, kCmdShuffle), true);
    QCOMPARE(Checked(tray, kCmdAlwaysOnTop), true);
    // The command comes from the window and not from the tray menu, so the tray's mark can only
    // follow when the popup is opened again.
    rig_->window->RunCommand(kCmdAlwaysOnTop);
    OpenAndClose(tray);
    QCOMPARE(Checked(tray, kCmdAlwaysOnTop), false);
}

void MenusTest::volumeCommandsClampAndShowTheMessage() {
    // At full volume a step up changes nothing but the title, which shows the volume message.
    rig_->bridge->SetVolume(0xFFFFFFFFu);
    QWidget* display = rig_->window->Display();
    display->repaint();
    // Taken after the volume is already at its maximum, so the level itself cannot account for a
    // difference in the second image.
    const QImage before = display->grab().toImage();
    rig_->window->RunCommand(kCmdVolumeUp);
    QCOMPARE(rig_->bridge->Volume(), 0xFFFFFFFFu);
    display->repaint();
    QVERIFY(display->grab().toImage() != before);

    struct Case {
        quint32 from;
        int command;
        quint32 to;
    };
    // The volume packs two 16-bit levels, and each is stepped and clamped by itself. Down takes
    // 1310: 32768 becomes 31458, while 1309 stops at 0 without borrowing from the upper half. Up
    // from 64224 must reach 65535, although 64224 + 1310 is only 65534. The u suffixes matter, as
    // 64224 << 16 does not fit a signed int.
    const Case cases[] = {{64224u << 16 | 64224u, kCmdVolumeUp, 0xFFFFFFFFu},
                          {1309u << 16 | 1309u, kCmdVolumeDown, 0u},
                          {32768u << 16 | 1309u, kCmdVolumeDown, 31458u << 16 | 0u}};
    for (const Case& c : cases) {
        rig_->bridge->SetVolume(c.from);
        rig_->window->RunCommand(c.command);
        QCOMPARE(rig_->bridge->Volume(), c.to);
    }
}

void MenusTest::lyricsModeGoesFromAllToPlaylistToBoth() {
    rig_->window->RunCommand(kCmdShowAll);
    rig_->window->activateWindow();
    // Qt delivers shortcuts only to the active window, so the key clicks must wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(rig_->window.get()));
    QTest::keyClick(rig_->window.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(rig_->bridge->ShowMode(), 0);
    QTest::keyClick(rig_->window.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(rig_->bridge->ShowMode(), 1);
}

void MenusTest::alwaysOnTopTogglesTheWindowFlag() {
    const QSize size = rig_->window->size();
    rig_->window->RunCommand(kCmdAlwaysOnTop);
    QVERIFY(rig_->window->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when setWindowFlags changes its flags, so it must be shown again after
    // each toggle, at its old size.
    QVERIFY(rig_->window->isVisible());
    QCOMPARE(rig_->window->size(), size);
    rig_->window->RunCommand(kCmdAlwaysOnTop);
    QVERIFY(!(rig_->window->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(rig_->window->isVisible());
    QCOMPARE(rig_->bridge->Settings().windowTopMost, 0);
}

void MenusTest::playStopStopsOnlyTheCurrentEntry() {
    auto* pane = qobject_cast<QAbstractItemView*>(rig_->window->PlaylistPaneWidget());
    rig_->bridge->Start(QStringList{WriteTracks("playstop", 5000)});
    QTRY_COMPARE_WITH_TIMEOUT(rig_->bridge->State(), 1, 10000);
    // The other row selected: it plays.
    pane->setCurrentIndex(pane->model()->index(1, 0));
    rig_->window->RunCommand(kCmdPlayStop);
    // The current entry changes before RunCommand returns, so it is compared at once. Reaching the
    // playing state takes the event loop, hence the wait that follows.
    QCOMPARE(rig_->bridge->CurrentIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(rig_->bridge->State(), 1, 10000);
    // The playing row selected: it stops.
    pane->setCurrentIndex(pane->model()->index(1, 0));
    rig_->window->RunCommand(kCmdPlayStop);
    QCOMPARE(rig_->bridge->State(), 0);
    // Stopped: it plays again.
    rig_->window->RunCommand(kCmdPlayStop);
    QTRY_COMPARE_WITH_TIMEOUT(rig_->bridge->State(), 1, 10000);
}

void MenusTest::marksShowOnTheDisplayRepeatAndClearOnANewEntry() {
    rig_->bridge->Start(QStringList{WriteTracks("marks", 20000)});
    QTRY_COMPARE_WITH_TIMEOUT(rig_->bridge->State(), 1, 10000);
    auto* display = static_cast<PlayerDisplay*>(rig_->window->Display());
    // The strip spans the mark positions at 2 s and 10 s of a 20 s track. Grabbing only this part
    // keeps changes elsewhere on the display out of the image comparisons.
    const QRect bar = display->Layout().MarkBox(10000, 20000).united(display->Layout().MarkBox(2000, 20000));
    display->repaint();
    const QImage before = display->grab(bar).toImage();

    QVERIFY(rig_->bridge->Seek(2000));
    rig_->window->RunCommand(kCmdMarkAB);
    // Playback runs on between the seek and the command, so the mark may lie a little after 2000
    // but not before it.
    QVERIFY(rig_->bridge->MarkA() >= 2000);
    QVERIFY(rig_->bridge->Seek(10000));
    rig_->window->RunCommand(kCmdMarkAB);
    QVERIFY(rig_->bridge->MarkB() >= 10000);
    // Setting B has already sought back to A, so the position is near 2000 again and not past
    // 10000.
    QVERIFY(rig_->bridge->PositionMs() < 10000);
    display->repaint();
    QVERIFY(display->grab(bar).toImage() != before);

    // Past B, the position update brings playback back to A.
    QVERIFY(rig_->bridge->Seek(15000));
    // Playing on from 15000 can only raise the position, so a value below 9000 shows the jump
    // back. The wait also runs the event loop that delivers the position updates.
    QTRY_VERIFY_WITH_TIMEOUT(rig_->bridge->PositionMs() < 9000, 5000);

    // Another entry starts: no marks, and none drawn.
    rig_->bridge->List().PlayEntry(1);
    QCOMPARE(rig_->bridge->MarkA(), -1);
    QCOMPARE(rig_->bridge->MarkB(), -1);
    display->repaint();
    // The image from before any mark was set must come back exactly, so a leftover of either mark
    // fails here.
    QCOMPARE(display->grab(bar).toImage(), before);
}

void MenusTest::effectsCommandOpensTheSheet() {
    QString shown;
    // Queued before the command because the modal dialog keeps RunCommand from returning. The
    // dialog's own event loop runs this, which notes the title and then closes the dialog so that
    // the test can go on. With no modal widget, shown stays empty and the comparison fails.
    QTimer::singleShot(0, rig_->window.get(), [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->windowTitle();
            modal->close();
        }
    });
    rig_->window->RunCommand(kCmdEffects);
    QCOMPARE(shown, QStringLiteral("Effect"));
}

void MenusTest::optionsCommandOpensTheSheet() {
    QString shown;
    // As for the effects sheet, this must be queued first, since RunCommand returns only after the
    // dialog has closed.
    QTimer::singleShot(0, rig_->window.get(), [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->windowTitle();
            modal->close();
        }
    });
    rig_->window->RunCommand(kCmdOptions);
    QCOMPARE(shown, QStringLiteral("Options"));
}

void MenusTest::laterDialogsCommandsDoNothingVisible() {
    rig_->bridge->Start(QStringList{WriteTracks("later", 300)});
    // Answers Cancel at once, so a command that asks for files cannot stop the test at a real file
    // dialog.
    rig_->window->Dialogs().SetChooser([](ChooserState&, QWidget*) { return int(kChooserCancel); });
    const int count = rig_->bridge->Count();
    // "About", "Sleep timer" (tests/pages), "Options" and "Modify Playlist" open their dialogs now.
    for (int id : {int(kCmdLyricsEditor), int(kCmdDisplayPower), int(kCmdHold),
                   int(kCmdHoldDisplay), int(kCmdBacklight), int(kCmdShowMenu), 12345}) {
        rig_->window->RunCommand(id);
        // A dialog run with exec would already hold up the line above; this check catches one that
        // was opened without blocking.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(rig_->window->isVisible());
    }
    QCOMPARE(rig_->bridge->Count(), count);
}

// The window's timer and the bridge's armed state have to change together, so both are checked
// after each switch.
void MenusTest::sleepTimerRunsWhileArmed() {
    QVERIFY(!rig_->window->SleepTimerActive());
    rig_->window->SetSleepTimer(true);
    QVERIFY(rig_->window->SleepTimerActive());
    QVERIFY(rig_->bridge->SleepTimerArmed());
    rig_->window->SetSleepTimer(false);
    QVERIFY(!rig_->window->SleepTimerActive());
    QVERIFY(!rig_->bridge->SleepTimerArmed());
}

// Creates the QApplication that the widgets need and runs the slots in the order of their
// declaration. The .moc include has to follow because the Q_OBJECT class is defined in this source
// file.
QTEST_MAIN(MenusTest)
#include "MenusTest.moc"
