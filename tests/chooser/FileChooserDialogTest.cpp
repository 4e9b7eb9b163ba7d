// The "Find..." dialog driven through its own widgets, offscreen. Modal runs are driven from a
// timer once the dialog's event loop is up; a driver that fails leaves by Cancel, never hangs.
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "dialogs/FileChooser.h"
#include "dialogs/FileChooserDialog.h"
#include "platform/Text.h"
#include "tests/support/TempDir.h"

using namespace tl;
using tl::test::TempDir;

namespace {

// Rows come in this order of types, mp3 before ogg before wav before m3u, and the expected lists
// below depend on it.
const std::vector<std::u16string> kAudioAndPlaylists = {u"rmp", u"mp3", u"mp2", u"mpa", u"ogg",
                                                         u"wav", u"m3u", u"pls"};

// These helpers find widgets by object name, so the names belong to what the dialog must keep:
// after a rename findChild returns null and the tests that use it break.
QTreeWidget* Tree(QWidget* d) { return d->findChild<QTreeWidget*>(QStringLiteral("folderTree")); }
QTreeWidget* List(QWidget* d) { return d->findChild<QTreeWidget*>(QStringLiteral("fileList")); }
QCheckBox* SubFolders(QWidget* d) { return d->findChild<QCheckBox*>(QStringLiteral("includeSubFolders")); }
QPushButton* SelectAllButton(QWidget* d) { return d->findChild<QPushButton*>(QStringLiteral("selectAll")); }
QPushButton* Button(QWidget* d, QDialogButtonBox::StandardButton which) {
    return d->findChild<QDialogButtonBox*>(QStringLiteral("buttons"))->button(which);
}

// Reads top-level items alone, which is enough because the file list is flat: files from
// sub-folders are rows like the others.
QStringList Column(QTreeWidget* list, int column) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
    return out;
}

// QString::fromStdString decodes UTF-8 and would spoil other bytes, so the test with such names
// compares the PathToNative strings directly.
QString Native(const std::u16string& path) { return QString::fromStdString(PathToNative(path)); }

QStringList Natives(const std::vector<std::u16string>& paths) {
    QStringList out;
    for (const auto& p : paths) out << Native(p);
    return out;
}

// Clicks an item of the tree as a user would.
void ClickItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    // visualItemRect is in viewport coordinates, so the item must be scrolled into view first or
    // the click would land outside. Item views take mouse events on the viewport, not on the tree
    // widget itself.
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const QString& text) {
    // Looks at direct children that are already in the tree. A folder that has not been read yet
    // has none, and the answer is then null.
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text) return parent->child(i);
    return nullptr;
}

// Runs `drive` on the modal chooser as soon as it is up. Whatever the driver leaves open is
// cancelled, so a failed check ends the run instead of waiting for a user.
void WhenModal(std::function<void(FileChooserDialog*)> drive) {
    // Call this before ChooseFiles or ChooseFolder: those block in the dialog's event loop, and it
    // is that loop which lets the timer fire. Ticks that find no chooser return and try again 5 ms
    // later.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // The driver is captured by value because WhenModal has returned by the time it runs. What the
    // driver itself captures by reference lives in the test, which is still waiting in the modal
    // call.
    QObject::connect(timer, &QTimer::timeout, [timer, drive] {
        auto* dialog = qobject_cast<FileChooserDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopped before the driver runs, so that events handled during it cannot start it a
        // second time. deleteLater is needed because this code runs inside the timer's own signal,
        // where deleting it would destroy the running lambda.
        timer->stop();
        timer->deleteLater();
        drive(dialog);
        // QCOMPARE and QVERIFY return from the driver alone, so this line is also reached after a
        // failed check. A driver that clicked OK or Cancel has already hidden the dialog.
        if (dialog->isVisible()) dialog->reject();
    });
    timer->start();
}

ChooserState FilesIn(const std::string& folder) {
    ChooserState state;
    state.initialFolder = PathFromNative(folder);
    state.extensions = kAudioAndPlaylists;
    return state;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and the chosen folder is
// remembered across them in one process. firstOpeningStartsAtHome expects nothing to be remembered
// yet, so it has to stay first; a new test goes after it.
class FileChooserDialogTest : public QObject {
    Q_OBJECT
private slots:
    void firstOpeningStartsAtHome();
    void listsByExtensionWithSizeTexts();
    void includeSubFoldersRefillsAndGoesBackToTheCaller();
    void selectAllTicksEveryRow();
    void tickedRowsComeBackInRowOrder();
    void okWithNothingTickedGivesAnEmptyResult();
    void withoutCheckBoxesTheSelectedRowComesBack();
    void cancelGivesNothing();
    void secondOpeningStartsWhereTheFirstEnded();
    void nameThatIsNotUtf8IsListedAndOpens();
    void treeIsReadLazilyWithButtonsOnlyForSubFolders();
    void initialFolderWalkStopsAtTheDeepestMatch();
    void columnsShareTheListTwoThirdsAndOneThird();
    void folderModeHidesTheListAndRemembersTheFolder();

private:
    // A member and not a local, because HOME still points at this folder after the first test has
    // ended.
    TempDir home_{"chooser-home"};
};

void FileChooserDialogTest::firstOpeningStartsAtHome() {
    QVERIFY(ChosenFolder().empty());
    home_.File("Music/a.mp3");
    // Set before the dialog is made: with no initial folder and none remembered, this is where it
    // starts.
    qputenv("HOME", QByteArray::fromStdString(home_.path()));
    ChooserState state;
    state.extensions = kAudioAndPlaylists;
    std::u16string selected;
    WhenModal([&](FileChooserDialog* d) {
        // The driver runs inside ChooseFiles, so what it sees is copied out and compared once the
        // call has returned.
        selected = d->SelectedFolder();
        QCOMPARE(d->windowTitle(), QStringLiteral("Find..."));
        QVERIFY(d->findChild<QLabel*>() != nullptr);
        QCOMPARE(d->findChild<QLabel*>()->text(), QStringLiteral("Select directory to find files."));
        QTreeWidget* tree = Tree(d);
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("My device"));
        // Section -1 is the last part of the path: /tmp/x gives x.
        QCOMPARE(tree->currentItem()->text(0), QString::fromStdString(home_.path()).section('/', -1));
        Button(d, QDialogButtonBox::Cancel)->click();
    });
    QCOMPARE(ChooseFiles(state, nullptr), int(kChooserCancel));
    QCOMPARE(Native(selected), QString::fromStdString(home_.path()));
    // Cancel remembers the folder too. The remembered form ends in "/", while SelectedFolder gives
    // the same folder without it.
    QCOMPARE(Native(ChosenFolder()), QString::fromStdString(home_.path() + "/"));
}

void FileChooserDialogTest::listsByExtensionWithSizeTexts() {
    TempDir dir("chooser");
    // Sizes on either side of the limits: 1048577 is one byte over 1024 KB and shows as 1.0MB,
    // while 1024 still shows in bytes.
    dir.File("c.m3u", std::string(1048577, 'c'));
    dir.File("b.wav", std::string(1025, 'b'));
    dir.File("a.mp3", std::string(1024, 'a'));
    dir.File("readme.txt");
    // The constructor fills tree and list, so this works without showing the dialog or running an
    // event loop.
    FileChooserDialog d(FilesIn(dir.path()));
    QTreeWidget* list = List(&d);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Filename"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Size"));
    QCOMPARE(Column(list, 0), (QStringList{"a.mp3", "b.wav", "c.m3u"}));
    QCOMPARE(Column(list, 1), (QStringList{"1024B", "1.0KB", "1.0MB"}));
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        QCOMPARE(list->topLevelItem(i)->checkState(0), Qt::Unchecked);
    QVERIFY(!SubFolders(&d)->isChecked());
}

void FileChooserDialogTest::includeSubFoldersRefillsAndGoesBackToTheCaller() {
    TempDir dir("chooser");
    dir.File("Music/b/2.mp3");
    dir.File("Music/a/3.wav");
    dir.File("Music/1.mp3");
    dir.File("Music/z.m3u");
    ChooserState state = FilesIn(dir.Path("Music"));
    QStringList before, after;
    WhenModal([&](FileChooserDialog* d) {
        before = Column(List(d), 0);
        // The list is refilled within the click, so it can be read again on the next line without
        // waiting.
        QTest::mouseClick(SubFolders(d), Qt::LeftButton);
        after = Column(List(d), 0);
        Button(d, QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(ChooseFiles(state, nullptr), int(kChooserOk));
    QCOMPARE(before, (QStringList{"1.mp3", "z.m3u"}));
    // Folder a comes before folder b, which puts 3.wav ahead of 2.mp3; the types are ordered
    // within a folder, not over the whole list.
    QCOMPARE(after, (QStringList{"1.mp3", "z.m3u", "3.wav", "2.mp3"}));
    QVERIFY(state.includeSubFolders);
    QVERIFY(state.result.empty());

    // Passed in ticked, the box starts ticked and the list starts with the sub-folders.
    WhenModal([&](FileChooserDialog* d) {
        QVERIFY(SubFolders(d)->isChecked());
        after = Column(List(d), 0);
        QTest::mouseClick(SubFolders(d), Qt::LeftButton);
        Button(d, QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(ChooseFiles(state, nullptr), int(kChooserOk));
    QCOMPARE(after, (QStringList{"1.mp3", "z.m3u", "3.wav", "2.mp3"}));
    QVERIFY(!state.includeSubFolders);
}

void FileChooserDialogTest::selectAllTicksEveryRow() {
    TempDir dir("chooser");
    dir.File("Music/x.ogg");
    dir.File("Music/sub/y.mp3");
    dir.File("Music/w.mp3");
    ChooserState state = FilesIn(dir.Path("Music"));
    state.includeSubFolders = true;
    WhenModal([&](FileChooserDialog* d) {
        QVERIFY(SelectAllButton(d)->isEnabled());
        QTest::mouseClick(SelectAllButton(d), Qt::LeftButton);
        Button(d, QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(ChooseFiles(state, nullptr), int(kChooserOk));
    // The rows' order, not that in which the files were made: w.mp3 before x.ogg by type, then the
    // sub-folder's file although it is an mp3.
    QCOMPARE(Natives(state.result),
             (QStringList{QString::fromStdString(dir.Path("Music/w.mp3")), QString::fromStdString(dir.Path("Music/x.ogg")),
                          QString::fromStdString(dir.Path("Music/sub/y.mp3"))}));
}

void FileChooserDialogTest::tickedRowsComeBackInRowOrder() {
    TempDir dir("chooser");
    dir.File("a.mp3");
    dir.File("b.mp3");
    dir.File("c.wav");
    ChooserState state = FilesIn(dir.path());
    WhenModal([&](FileChooserDialog* d) {
        QTreeWidget* list = List(d);
        QCOMPARE(list->topLevelItemCount(), 3);
        // Ticked from the bottom up, so a result in the order of ticking would be c.wav, a.mp3 and
        // fail.
        list->topLevelItem(2)->setCheckState(0, Qt::Checked);
        list->topLevelItem(0)->setCheckState(0, Qt::Checked);
        // Selected but not ticked: not chosen.
        list->topLevelItem(1)->setSelected(true);
        Button(d, QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(ChooseFiles(state, nullptr), int(kChooserOk));
    QCOMPARE(Natives(state.result),
             (QStringList{QString::fromStdString(dir.Path("a.mp3")), QString::fromStdString(dir.Path("c.wav"))}));
}

void FileChooserDialogTest::okWithNothingTickedGivesAnEmptyResult() {
    TempDir dir("chooser");
    dir.File("a.mp3");
    ChooserState state = FilesIn(dir.path());
    // The caller may pass in a used state; the old paths must be gone after OK, not kept or added
    // to.
    state.result = {u"/stale/from/an/earlier/use.mp3"};
    int rows = 0;
    WhenModal([&](FileChooserDialog* d) {
        rows = List(d)->topLevelItemCount();
        Button(d, QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(ChooseFiles(state, nullptr), int(kChooserOk));
    // Shows that there was a row to tick, so the empty result comes from ticking nothing and not
    // from an empty list.
    QCOMPARE(rows, 1);
    QVERIFY(state.result.empty());
}

void FileChooserDialogTest::withoutCheckBoxesTheSelectedRowComesBack() {
    TempDir dir("chooser");
    dir.File("one.gps");
    dir.File("two.gps");
    dir.File("song.mp3");
    ChooserState state;
    state.initialFolder = PathFromNative(dir.path());
    state.checkBoxes = false;
    state.extensions = {u"gps"};
    WhenModal([&](FileChooserDialog* d) {
        QTreeWidget* list = List(d);
        QCOMPARE(Column(list, 0), (QStringList{"one.gps", "two.gps"}));
        // An item without check state data has no box at all, which is different from a box that
        // is unticked.
        QVERIFY(!list->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
        QVERIFY(!SelectAllButton(d)->isEnabled());
        // The second row is clicked, so a chooser that gave back the first one by default would
        // not pass.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
        Button(d, QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(ChooseFiles(state, nullptr), int(kChooserOk));
    QCOMPARE(Natives(state.result), QStringList{QString::fromStdString(dir.Path("two.gps"))});
}

void FileChooserDialogTest::cancelGivesNothing() {
    TempDir dir("chooser");
    dir.File("a.mp3");
    ChooserState state = FilesIn(dir.path());
    WhenModal([&](FileChooserDialog* d) {
        // Everything is ticked first, so an empty result can come from Cancel alone.
        QTest::mouseClick(SelectAllButton(d), Qt::LeftButton);
        Button(d, QDialogButtonBox::Cancel)->click();
    });
    QCOMPARE(ChooseFiles(state, nullptr), int(kChooserCancel));
    QVERIFY(state.result.empty());
}

void FileChooserDialogTest::secondOpeningStartsWhereTheFirstEnded() {
    TempDir dir("chooser");
    dir.File("Music/a.mp3");
    dir.File("Music/Live/b.mp3");
    ChooserState first = FilesIn(dir.Path("Music"));
    WhenModal([&](FileChooserDialog* d) {
        QTreeWidget* tree = Tree(d);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Music"));
        // The starting folder's children are read when the dialog opens, so Live is found without
        // expanding anything.
        QTreeWidgetItem* live = ChildNamed(tree->currentItem(), QStringLiteral("Live"));
        QVERIFY(live);
        ClickItem(tree, live);
        QCOMPARE(Column(List(d), 0), QStringList{"b.mp3"});
        Button(d, QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(ChooseFiles(first, nullptr), int(kChooserOk));
    QCOMPARE(Native(ChosenFolder()), QString::fromStdString(dir.Path("Music/Live/")));

    // No initial folder is set, so the dialog falls back on the one remembered from the first run.
    // Cancelling this run leaves that choice to be seen in SelectedFolder, here without the
    // trailing "/".
    ChooserState second;
    second.extensions = kAudioAndPlaylists;
    std::u16string selected;
    QStringList rows;
    WhenModal([&](FileChooserDialog* d) {
        selected = d->SelectedFolder();
        rows = Column(List(d), 0);
        Button(d, QDialogButtonBox::Cancel)->click();
    });
    QCOMPARE(ChooseFiles(second, nullptr), int(kChooserCancel));
    QCOMPARE(Native(selected), QString::fromStdString(dir.Path("Music/Live")));
    QCOMPARE(rows, QStringList{"b.mp3"});
}

void FileChooserDialogTest::nameThatIsNotUtf8IsListedAndOpens() {
    TempDir dir("chooser");
    // Bytes 0xE9, 0xC0 and 0xF4 are not valid UTF-8 where they stand. A hex escape takes in every
    // hex digit that follows, so the next character in such a name must not be 0-9 or a-f.
    dir.File("Caf\xe9/\xc0 bient\xf4t.mp3", "bytes of a track");
    ChooserState state = FilesIn(dir.path());
    QString treeText;
    WhenModal([&](FileChooserDialog* d) {
        QTreeWidget* tree = Tree(d);
        QCOMPARE(tree->currentItem()->childCount(), 1);
        QTreeWidgetItem* folder = tree->currentItem()->child(0);
        treeText = folder->text(0);
        ClickItem(tree, folder);
        // The list shows U+FFFD for each undecodable byte. The text can therefore not lead back to
        // the file, and the result has to come from the stored path.
        QCOMPARE(Column(List(d), 0), QStringList{QStringLiteral(u"\uFFFD bient\uFFFDt.mp3")});
        QTest::mouseClick(SelectAllButton(d), Qt::LeftButton);
        Button(d, QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(ChooseFiles(state, nullptr), int(kChooserOk));
    QCOMPARE(treeText, QStringLiteral(u"Caf\uFFFD"));
    QCOMPARE(state.result.size(), size_t(1));
    QCOMPARE(PathToNative(state.result[0]), dir.path() + "/Caf\xe9/\xc0 bient\xf4t.mp3");
    const int fd = ::open(PathToNative(state.result[0]).c_str(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    char buf[32] = {};
    // The file's content is 16 bytes long, so a full read shows that the right file was opened.
    QCOMPARE(::read(fd, buf, sizeof buf), ssize_t(16));
    ::close(fd);
    // The folder itself is remembered byte for byte, so the next opening finds it again.
    QCOMPARE(PathToNative(ChosenFolder()), dir.path() + "/Caf\xe9/");
    ChooserState again;
    again.extensions = kAudioAndPlaylists;
    // Made without an initial folder and not run: the constructor itself goes to the remembered
    // folder, which must match the raw bytes on disk.
    FileChooserDialog d(again);
    QCOMPARE(PathToNative(d.SelectedFolder()), dir.path() + "/Caf\xe9");
}

void FileChooserDialogTest::treeIsReadLazilyWithButtonsOnlyForSubFolders() {
    TempDir dir("chooser");
    dir.Dir("root/alpha/inner");
    dir.Dir("root/beta");
    dir.File("root/beta/not-a-folder.mp3");
    FileChooserDialog d(FilesIn(dir.Path("root")));
    QTreeWidget* tree = Tree(&d);
    // The folder passed in becomes the current item, with its two sub-folders already read.
    QTreeWidgetItem* root = tree->currentItem();
    QCOMPARE(root->text(0), QStringLiteral("root"));
    QCOMPARE(root->childCount(), 2);
    QTreeWidgetItem* alpha = root->child(0);
    QTreeWidgetItem* beta = root->child(1);
    QCOMPARE(alpha->text(0), QStringLiteral("alpha"));
    QCOMPARE(beta->text(0), QStringLiteral("beta"));
    // The button cannot come from child items, as alpha has none yet: the dialog has to look on
    // disk for a sub-folder and set the policy itself. The file in beta does not count.
    QCOMPARE(alpha->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    QCOMPARE(beta->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    QCOMPARE(alpha->childCount(), 0);  // not read before it is opened

    alpha->setExpanded(true);
    QCOMPARE(alpha->childCount(), 1);
    QCOMPARE(alpha->child(0)->text(0), QStringLiteral("inner"));

    // Collapsing forgets the children; the next expansion reads the folder again.
    tree->setCurrentItem(alpha->child(0));
    alpha->setExpanded(false);
    QCOMPARE(alpha->childCount(), 0);
    QCOMPARE(tree->currentItem(), alpha);
    QCOMPARE(Native(d.SelectedFolder()), QString::fromStdString(dir.Path("root/alpha")));
    // Made while alpha is collapsed, so it can show up only if expanding reads the folder again.
    // It sorts before inner and becomes child 0.
    dir.Dir("root/alpha/added");
    alpha->setExpanded(true);
    QCOMPARE(alpha->childCount(), 2);
    QCOMPARE(alpha->child(0)->text(0), QStringLiteral("added"));

    // A folder that turns out empty loses its button.
    QTreeWidgetItem* added = alpha->child(0);
    // Put on by hand, since an empty folder gets no button. This plays the case of a folder whose
    // sub-folders went away after its button was decided.
    added->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    added->setExpanded(true);
    QCOMPARE(added->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
}

void FileChooserDialogTest::initialFolderWalkStopsAtTheDeepestMatch() {
    TempDir dir("chooser");
    dir.Dir("root/alpha");
    // Close to the other name in letters but not equal, so a match by prefix or without regard to
    // case could pick it.
    dir.Dir("root/Alpha2");
    {
        // The walk follows root and alpha, finds no "missing" below and stays at alpha; the rest
        // of the path is dropped without an error.
        FileChooserDialog d(FilesIn(dir.Path("root/alpha/missing/deeper")));
        QCOMPARE(Native(d.SelectedFolder()), QString::fromStdString(dir.Path("root/alpha")));
    }
    {
        // Names match exactly: "ALPHA" is not "alpha" on Linux.
        FileChooserDialog d(FilesIn(dir.Path("root/ALPHA")));
        QCOMPARE(Native(d.SelectedFolder()), QString::fromStdString(dir.Path("root")));
    }
    {
        // The root has no components to walk, so the selection stays on the top item, which stands
        // for "/".
        ChooserState state = FilesIn("/");
        FileChooserDialog d(state);
        QCOMPARE(d.SelectedFolder(), u"/");
        QCOMPARE(Tree(&d)->currentItem()->text(0), QStringLiteral("My device"));
    }
}

void FileChooserDialogTest::columnsShareTheListTwoThirdsAndOneThird() {
    TempDir dir("chooser");
    for (int i = 0; i < 60; ++i) dir.File("track" + std::to_string(i) + ".mp3");
    FileChooserDialog d(FilesIn(dir.path()));
    d.show();
    // Sizes and positions can be relied on only once the window is up and its layout has run.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTreeWidget* list = List(&d);
    for (QSize size : {QSize(420, 560), QSize(700, 500), QSize(350, 900)}) {
        d.resize(size);
        // Lets the resize reach the layout before anything is measured; the next line goes on
        // handling events until the size has taken effect.
        QCoreApplication::processEvents();
        QTRY_COMPARE(d.size(), size);
        const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        // A scroll bar's width is taken off whether one is showing or not, so the columns do not
        // depend on the number of rows.
        const int width = list->width() - scrollBar - 2 * list->frameWidth() - 2;
        // Each share is rounded down by itself: a width of 400 gives 266 and 133, with one pixel
        // left over. Multiplying before dividing keeps the two-thirds share exact to the pixel.
        QCOMPARE(list->columnWidth(0), width * 2 / 3);
        QCOMPARE(list->columnWidth(1), width / 3);
        // The tree above, the list below, the box and "Select All" along the bottom.
        QVERIFY(Tree(&d)->geometry().bottom() < list->geometry().top());
        QVERIFY(list->geometry().bottom() < SubFolders(&d)->geometry().top());
        QVERIFY(list->geometry().bottom() < SelectAllButton(&d)->geometry().top());
    }
}

void FileChooserDialogTest::folderModeHidesTheListAndRemembersTheFolder() {
    TempDir dir("chooser");
    dir.File("Skins/Dark/dark.gps");
    int treeHeight = 0;
    int dialogHeight = 0;
    // Start out true, so the checks after the run fail if the driver did not get to read them. The
    // two heights of 0 do the same, as 0 is not greater than 0.
    bool listShown = true, boxShown = true, selectAllShown = true;
    WhenModal([&](FileChooserDialog* d) {
        // Read while the dialog is up, because isVisible is false for every child of a hidden
        // window and would prove nothing later.
        listShown = List(d)->isVisible();
        boxShown = SubFolders(d)->isVisible();
        selectAllShown = SelectAllButton(d)->isVisible();
        treeHeight = Tree(d)->height();
        dialogHeight = d->height();
        QTreeWidget* tree = Tree(d);
        QTreeWidgetItem* dark = ChildNamed(tree->currentItem(), QStringLiteral("Dark"));
        QVERIFY(dark);
        ClickItem(tree, dark);
        Button(d, QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(ChooseFolder(PathFromNative(dir.Path("Skins")), nullptr), int(kChooserOk));
    QVERIFY(!listShown);
    QVERIFY(!boxShown);
    QVERIFY(!selectAllShown);
    // With the list hidden the tree must take over its space: in a dialog 600 high it has to be
    // more than 400. A failure prints both heights.
    QVERIFY2(treeHeight > dialogHeight * 2 / 3, qPrintable(QStringLiteral("%1 of %2").arg(treeHeight).arg(dialogHeight)));
    QCOMPARE(Native(ChosenFolder()), QString::fromStdString(dir.Path("Skins/Dark/")));
}

// Makes a main that sets up a QApplication, which widgets need, and runs the slots. The moc file
// is included after the class because a Q_OBJECT class defined in a source file has its
// meta-object code compiled here.
QTEST_MAIN(FileChooserDialogTest)
#include "FileChooserDialogTest.moc"
