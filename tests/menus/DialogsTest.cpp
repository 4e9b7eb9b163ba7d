// The commands that go through a dialog, over a real bridge and window: "Open File..." and
// "Add File..." with a chooser of the test's own, "Open URL..." with the real URL dialog and its
// history, "Save Playlist..." through the save dialog, and the bookmark manager.
#include <QTimer>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <fstream>
#include <memory>

#include "dialogs/BookmarkManager.h"
#include "dialogs/UrlDialog.h"
#include "platform/Text.h"
#include "playlist/Playlist.h"
#include "settings/MainSettings.h"
#include "shell/window/CommandDialogs.h"
#include "shell/window/MainWindow.h"
#include "shell/window/PlayerBridge.h"
#include "shell/window/WindowCommands.h"
#include "tests/menus/MenuTestSupport.h"
#include "tests/support/WindowRig.h"
#include "tests/window/WindowTestSupport.h"

using namespace tl;

namespace {

std::u16string U(const QString& path) { return PathFromNative(path.toStdString()); }

// A chooser that answers as a user would: OK with these paths and this sub-folder box, or Cancel.
struct FakeChooser {
    std::vector<std::u16string> paths;
    bool subFolders = false;
    bool ok = true;
    ChooserState seen;   // what the command handed in
    int calls = 0;

    CommandDialogs::Chooser Fn() {
        return [this](ChooserState& state, QWidget*) {
            ++calls;
            seen = state;
            if (!ok) return int(kChooserCancel);
            state.result = paths;
            state.includeSubFolders = subFolders;
            return int(kChooserOk);
        };
    }
};

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openFileReplacesAndPlaysAddFileOnlyAdds();
    void urlDialogTakesTypedOrPickedAddresses();
    void openUrlReplacesThePlaylistWithTheAddress();
    void savePlaylistWritesTheChosenFile();
    void bookmarkManagerSetsMovesAndClears();

private:
    QString Dir(const char* name) { return QString::fromStdString(rig_->home.Dir(name)); }

    std::unique_ptr<test::WindowRig> rig_;
};

void DialogsTest::init() {
    rig_ = std::make_unique<test::WindowRig>("menus-dialogs");
    QVERIFY(rig_->Exposed());
}

void DialogsTest::cleanup() { rig_.reset(); }

void DialogsTest::openFileReplacesAndPlaysAddFileOnlyAdds() {
    const QString dir = Dir("music");
    for (const char* name : {"/a.wav", "/b.wav", "/c.wav", "/d.wav"}) test::WriteToneWav((dir + name).toStdString(), 5000);
    std::ofstream((dir + "/list.m3u").toStdString()) << "c.wav\nd.wav\n";
    rig_->bridge->List().AddEntry(U(dir + "/d.wav"));

    FakeChooser chooser;
    chooser.paths = {U(dir + "/a.wav"), U(dir + "/list.m3u")};
    chooser.subFolders = true;
    rig_->window->Dialogs().SetChooser(chooser.Fn());
    // Ctrl+O: the list is replaced by the chosen files (the playlist file's entries in its place)
    // and plays from the first.
    rig_->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig_->window.get()));
    QTest::keyClick(rig_->window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(chooser.calls, 1);
    QVERIFY(chooser.seen.checkBoxes);
    QVERIFY(!chooser.seen.includeSubFolders);
    const auto& ext = chooser.seen.extensions;
    for (const char16_t* e : {u"mp3", u"wav", u"ogg", u"m3u", u"pls"})
        QVERIFY(std::find(ext.begin(), ext.end(), std::u16string(e)) != ext.end());
    QCOMPARE(rig_->bridge->Count(), 3);
    QCOMPARE(rig_->bridge->EntryText(0), QStringLiteral("a"));
    QCOMPARE(rig_->bridge->EntryText(2), QStringLiteral("d"));
    QTRY_COMPARE_WITH_TIMEOUT(rig_->bridge->State(), 1, 10000);
    QCOMPARE(rig_->bridge->CurrentIndex(), 0);
    // The box's state is kept for the next time.
    QCOMPARE(rig_->bridge->Settings().searchSubFolders, 1);

    // Ctrl+A adds at the end; what plays goes on.
    chooser.paths = {U(dir + "/b.wav")};
    QTest::keyClick(rig_->window.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(chooser.calls, 2);
    QVERIFY(chooser.seen.includeSubFolders);
    QCOMPARE(rig_->bridge->Count(), 4);
    QCOMPARE(rig_->bridge->EntryText(3), QStringLiteral("b"));
    QCOMPARE(rig_->bridge->CurrentIndex(), 0);
    QCOMPARE(rig_->bridge->State(), 1);

    // Cancel, or OK with nothing chosen, leaves the list alone.
    chooser.ok = false;
    rig_->window->RunCommand(kCmdOpenFile);
    chooser.ok = true;
    chooser.paths.clear();
    rig_->window->RunCommand(kCmdOpenFile);
    QCOMPARE(rig_->bridge->Count(), 4);
    QCOMPARE(rig_->bridge->State(), 1);
}

void DialogsTest::urlDialogTakesTypedOrPickedAddresses() {
    QStringList accepted;
    auto acceptTyped = [&](const QString& typed) {
        accepted << typed;
        return typed.isEmpty() ? QString() : QStringLiteral("http://") + typed;
    };
    {
        UrlDialog dialog({QStringLiteral("http://one.example/"), QStringLiteral("http://two.example/")}, acceptTyped);
        dialog.show();
        // Picked from the list: taken as it stands, nothing pushed.
        dialog.Combo()->setCurrentIndex(1);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Address(), QStringLiteral("http://two.example/"));
        QVERIFY(accepted.isEmpty());
    }
    {
        UrlDialog dialog({QStringLiteral("http://one.example/")}, acceptTyped);
        dialog.show();
        // Empty text keeps the dialog open.
        dialog.Combo()->setEditText(QString());
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        dialog.Combo()->setEditText(QStringLiteral("radio.example/live"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Address(), QStringLiteral("http://radio.example/live"));
        QCOMPARE(accepted.back(), QStringLiteral("radio.example/live"));
    }
}

void DialogsTest::openUrlReplacesThePlaylistWithTheAddress() {
    test::WriteToneWav((Dir("m") + "/a.wav").toStdString(), 300);
    rig_->bridge->List().AddEntry(U(Dir("m") + "/a.wav"));
    // Nothing listens there: the stream fails at once, which is all this needs.
    test::WhenModal<UrlDialog>([](UrlDialog* d) {
        d->Combo()->setEditText(QStringLiteral("127.0.0.1:1/stream"));
        d->accept();
    });
    rig_->window->RunCommand(kCmdOpenUrl);
    QCOMPARE(rig_->bridge->Count(), 1);
    QCOMPARE(rig_->bridge->EntryText(0), QStringLiteral("http://127.0.0.1:1/stream"));
    QCOMPARE(rig_->bridge->UrlHistory(), QStringList{QStringLiteral("http://127.0.0.1:1/stream")});

    // Cancel changes nothing.
    test::WhenModal<UrlDialog>([](UrlDialog* d) {
        d->Combo()->setEditText(QStringLiteral("elsewhere.example"));
        d->reject();
    });
    rig_->window->RunCommand(kCmdOpenUrl);
    QCOMPARE(rig_->bridge->EntryText(0), QStringLiteral("http://127.0.0.1:1/stream"));
    QCOMPARE(rig_->bridge->UrlHistory().size(), 1);
}

void DialogsTest::savePlaylistWritesTheChosenFile() {
    const QString dir = Dir("save");
    test::WriteToneWav((dir + "/a.wav").toStdString(), 300);
    test::WriteToneWav((dir + "/b.wav").toStdString(), 300);
    rig_->bridge->List().AddEntry(U(dir + "/a.wav"));
    rig_->bridge->List().AddEntry(U(dir + "/b.wav"));
    const QString target = dir + "/mine";
    rig_->window->Dialogs().SetSaveName([target](QWidget*) { return target + QStringLiteral(".m3u"); });
    rig_->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig_->window.get()));
    QTest::keyClick(rig_->window.get(), Qt::Key_S, Qt::ControlModifier);
    QFile saved(target + ".m3u");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    QVERIFY(text.startsWith(QStringLiteral("#EXTM3U")));
    QVERIFY(text.contains(QStringLiteral("\na.wav")));
    QVERIFY(text.contains(QStringLiteral("\nb.wav")));
}

void DialogsTest::bookmarkManagerSetsMovesAndClears() {
    Bookmarks marks;
    FakeChooser chooser;
    chooser.paths = {u"/music/Some Song.mp3"};
    BookmarkManager dialog(marks, {u"mp3"}, {u"xyz"}, chooser.Fn());
    dialog.show();
    QTreeWidget* list = dialog.List();
    QCOMPARE(list->topLevelItemCount(), 8);
    QCOMPARE(list->topLevelItem(7)->text(0), QStringLiteral("8"));

    dialog.SelectSlot(2);
    dialog.SetSelected();
    QVERIFY(!chooser.seen.checkBoxes);
    QCOMPARE(chooser.seen.extraExtensions, std::vector<std::u16string>{u"xyz"});
    QCOMPARE(marks.Get(2), std::u16string(u"/music/Some Song.mp3"));
    QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("Some Song.mp3"));

    // Up and Down swap with the neighbour and the selection follows.
    dialog.MoveUp();
    QCOMPARE(dialog.SelectedSlot(), 1);
    QVERIFY(marks.Get(2).empty());
    QCOMPARE(marks.Get(1), std::u16string(u"/music/Some Song.mp3"));
    dialog.MoveDown();
    dialog.MoveDown();
    QCOMPARE(dialog.SelectedSlot(), 3);
    QCOMPARE(marks.Get(3), std::u16string(u"/music/Some Song.mp3"));
    QCOMPARE(list->topLevelItem(3)->text(1), QStringLiteral("Some Song.mp3"));
    QVERIFY(list->topLevelItem(1)->text(1).isEmpty());

    // Nothing above the first row or below the last.
    marks.Set(0, u"/a/first.m3u");
    marks.Set(7, u"/a/last.wav");
    dialog.SelectSlot(0);
    dialog.MoveUp();
    QCOMPARE(dialog.SelectedSlot(), 0);
    QCOMPARE(marks.Get(0), std::u16string(u"/a/first.m3u"));
    dialog.SelectSlot(7);
    dialog.MoveDown();
    QCOMPARE(marks.Get(7), std::u16string(u"/a/last.wav"));

    // A cancelled chooser keeps the slot; Clear empties it.
    chooser.ok = false;
    dialog.SetSelected();
    QCOMPARE(marks.Get(7), std::u16string(u"/a/last.wav"));
    dialog.ClearSelected();
    QVERIFY(marks.Get(7).empty());
    QVERIFY(list->topLevelItem(7)->text(1).isEmpty());
}

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
