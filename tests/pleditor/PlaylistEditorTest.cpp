// The playlist editor over a real playlist (engine and lyrics are the pane tests' in-memory
// doubles): its tool row, keys, clicks and drags act on the list through the list's operations,
// and its rows follow every change, whoever made it. The last cases run it from the real window
// over a real bridge: the command opens one editor, add goes through the window's chooser and
// save writes the chosen file.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <memory>

#include "dialogs/PlaylistEditor.h"
#include "dialogs/PlaylistEditorList.h"
#include "dialogs/PlaylistEditorModel.h"
#include "platform/Text.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistListenerFanout.h"
#include "shell/window/CommandDialogs.h"
#include "shell/window/MainWindow.h"
#include "shell/window/PlayerBridge.h"
#include "shell/window/PlaylistModel.h"
#include "shell/window/PlaylistPane.h"
#include "shell/window/WindowCommands.h"
#include "shell/window/WindowMenus.h"
#include "skin/Skin.h"
#include "tests/menus/MenuTestSupport.h"
#include "tests/pane/PaneFakes.h"
#include "tests/support/ItemRows.h"
#include "tests/support/WindowRig.h"
#include "tests/window/WindowTestSupport.h"

using tl::PlaylistEditor;
using tl::test::PaneWorld;
using tl::test::RowTexts;
using tl::test::SendMouse;
using tl::test::Strings;

namespace {

// Counts the key events the application delivers while it lives.
class KeyEventCounter : public QObject {
public:
    // A filter on the application object sees events before their receivers do, whichever widget
    // they go to. One key press can be counted several times on its way up the widgets, so only a
    // count of zero is exact.
    KeyEventCounter() { qApp->installEventFilter(this); }
    ~KeyEventCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease || e->type() == QEvent::ShortcutOverride)
            ++count;
        // Returning false lets the event go on, so counting does not change what the widgets do.
        return false;
    }
};

}  // namespace

// Each case drives editor_ through real clicks, keys or commands, then compares three things: the
// playlist itself (ListTexts), the editor's model (Rows) and the selection by text. Texts rather
// than row numbers are compared because a move or sort changes the rows while the selection must
// stay on its entries.
class PlaylistEditorTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PaneWorld> world_;
    // Passes the playlist's notifications on to several listeners. It is needed because the list
    // takes a single listener, while the editor and a pane may both have to follow it.
    std::unique_ptr<tl::PlaylistListenerFanout> fanout_;
    std::unique_ptr<PlaylistEditor> editor_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
    // QtTest runs all cases on one object and init does not zero these, so they run on from case
    // to case. The comparisons with 1 hold because a single case uses add and save on editor_.
    int adds_ = 0, saves_ = 0;
    QWidget* addOwner_ = nullptr;

    tl::PlaylistEditorList* List() { return editor_->List(); }
    QStringList Rows() { return RowTexts(editor_->Model()); }
    QStringList ListTexts() { return Strings(world_->Texts()); }
    // The texts of the selected rows, top to bottom.
    QStringList Selected() {
        QStringList out;
        for (int r : List()->SelectedRows()) out.push_back(Rows().at(r));
        return out;
    }
    // The view's current index, which is the keyboard focus inside the list. It is separate from
    // the playlist's current entry, which CurrentText gives.
    QString Focused() { return List()->currentIndex().isValid() ? List()->currentIndex().data().toString() : QString(); }
    QString CurrentText() {
        const int i = world_->list.CurrentIndex();
        return i < 0 ? QString() : QString::fromStdU16String(world_->list.EntryText(i));
    }
    // Adds the rows one by one without clearing in between, so the last text named ends up
    // focused: {"b", "c", "e"} leaves the focus on "e". A failed QVERIFY here marks the case as
    // failed but returns only from this helper.
    void SelectTexts(const QStringList& texts) {
        List()->clearSelection();
        for (const QString& t : texts) {
            // An unknown text gives indexOf -1 and so an invalid index, which the next check
            // reports.
            const QModelIndex i = editor_->Model().index(static_cast<int>(Rows().indexOf(t)));
            QVERIFY(i.isValid());
            List()->selectionModel()->setCurrentIndex(i, QItemSelectionModel::Select);
        }
    }
    // The rectangle is in viewport coordinates, which is why the mouse events are sent to the
    // viewport and not to the list widget.
    QPoint Center(int row) { return List()->visualRect(editor_->Model().index(row)).center(); }
    // Presses the real button, so the editor must be open and the button must not have been pushed
    // into the tool bar's overflow. RunCommand and an action's trigger have no such need.
    void ClickTool(int id) {
        QAction* a = editor_->Action(id);
        QVERIFY(a);
        QWidget* button = editor_->Tools()->widgetForAction(a);
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void ClickRow(int row) { QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, Center(row)); }
    qint64 IconKey(int row) {
        // Copies of one QIcon share a cache key, so equal keys mean that the model hands out the
        // same icon for both rows.
        return editor_->Model().index(row).data(Qt::DecorationRole).value<QIcon>().cacheKey();
    }

private slots:
    void init() {
        world_ = std::make_unique<PaneWorld>();
        fanout_ = std::make_unique<tl::PlaylistListenerFanout>();
        // The fanout has to be in place before anything is added, or the editor would hear of no
        // change.
        world_->list.SetListener(fanout_.get());
        PlaylistEditor::Actions actions;
        // Takes the place of the window's chooser. It adds to the playlist directly, so the new
        // row can reach the editor only through the list's notifications.
        actions.addFiles = [this](QWidget* owner) {
            ++adds_;
            addOwner_ = owner;
            world_->Add({"added"});
        };
        actions.savePlaylist = [this](QWidget*) { ++saves_; };
        editor_ = std::make_unique<PlaylistEditor>(world_->list, *fanout_, std::move(actions));
        // Checks the model's consistency at every signal it emits and reports a breach as a test
        // failure, so each case also tests the row insertions, removals and moves behind it.
        tester_ = std::make_unique<QAbstractItemModelTester>(&editor_->Model(),
                                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Wide enough for the buttons that ClickTool presses to be visible in the row.
        editor_->resize(720, 420);
    }
    void cleanup() {
        // The list outlives the fanout, so it must let go of it first. The rest goes in order of
        // dependence: the tester before the model it watches, the editor before the fanout and the
        // list it refers to, and the world last.
        world_->list.SetListener(nullptr);
        tester_.reset();
        editor_.reset();
        fanout_.reset();
        world_.reset();
    }

    void opensWithTheCurrentEntrySelected() {
        world_->Add({"a", "b", "c", "d"});
        // The open entry must differ from the first one, or selecting row 0 by default would pass
        // as well.
        world_->list.OpenEntry(2);
        editor_->Open();
        QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
        QVERIFY(!editor_->isModal());
        QCOMPARE(Rows(), ListTexts());
        QCOMPARE(Selected(), QStringList{"c"});
        QCOMPARE(Focused(), QStringLiteral("c"));
        // The current entry's row has its own icon.
        QVERIFY(IconKey(2) != IconKey(0));
        QCOMPARE(IconKey(0), IconKey(3));
        // A second opening only raises: the user's selection stays.
        SelectTexts({"a", "d"});
        // The editor is still visible here. Had this call selected the current entry again, the
        // result would be "c" and not "a" and "d".
        editor_->Open();
        QCOMPARE(Selected(), (QStringList{"a", "d"}));
    }

    void movingSelectedRowsKeepsThemSelected() {
        world_->Add({"a", "b", "c", "d", "e", "f"});
        editor_->Open();
        QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
        SelectTexts({"b", "c", "e"});
        ClickTool(tl::kCmdDown);
        // Each selected row steps over the unselected one below it, as if taken from the bottom
        // up: "e" passes "f", then "c" passes "d", then "b" passes "d". Taken from the top down,
        // "b" and "c" would only swap with each other.
        QCOMPARE(ListTexts(), (QStringList{"a", "d", "b", "c", "f", "e"}));
        QCOMPARE(Rows(), ListTexts());
        QCOMPARE(Selected(), (QStringList{"b", "c", "e"}));
        QCOMPARE(Focused(), QStringLiteral("e"));
        // The last row is among them: nothing moves.
        ClickTool(tl::kCmdDown);
        // "b" and "c" still have room below them, but one selected row at the edge holds back the
        // whole move, so the block keeps its shape.
        QCOMPARE(ListTexts(), (QStringList{"a", "d", "b", "c", "f", "e"}));
        QCOMPARE(Selected(), (QStringList{"b", "c", "e"}));

        ClickTool(tl::kCmdUp);
        QCOMPARE(ListTexts(), (QStringList{"a", "b", "c", "d", "e", "f"}));
        QCOMPARE(Selected(), (QStringList{"b", "c", "e"}));
        ClickTool(tl::kCmdUp);
        // Up works from the top down: "b" and then "c" pass "a", and "e" passes "d".
        QCOMPARE(ListTexts(), (QStringList{"b", "c", "a", "e", "d", "f"}));
        QCOMPARE(Selected(), (QStringList{"b", "c", "e"}));
        // The first row is among them: nothing moves.
        ClickTool(tl::kCmdUp);
        QCOMPARE(ListTexts(), (QStringList{"b", "c", "a", "e", "d", "f"}));

        // The current entry ("a", opened when it was added first) keeps being current as it moves.
        QCOMPARE(CurrentText(), QStringLiteral("a"));
        SelectTexts({"a"});
        editor_->RunCommand(tl::kCmdDown);
        // "a" was at row 2 of b, c, a, e, d, f and has passed "e". The playlist's index has to
        // follow the entry, and the icon with it.
        QCOMPARE(world_->list.CurrentIndex(), 3);
        QCOMPARE(CurrentText(), QStringLiteral("a"));
        QVERIFY(IconKey(3) != IconKey(2));
        // Without a selection the moves do nothing.
        List()->clearSelection();
        editor_->RunCommand(tl::kCmdUp);
        editor_->RunCommand(tl::kCmdDown);
        QCOMPARE(ListTexts(), (QStringList{"b", "c", "e", "a", "d", "f"}));
    }

    // The columns currentRow and selectedAfter are separate because the playlist's new current
    // entry and the editor's new selection follow different rules. In "the last row" they part:
    // "e" goes, the current entry wraps to row 0 ("a"), but the selection lands on "d", the new
    // last row.
    void deletingThePlayingEntry_data() {
        QTest::addColumn<QString>("playing");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<QString>("selectedAfter");
        // "c" at row 2 and "e" at row 4 go, leaving a, b, d. Row 2 is now "d", which is both the
        // new current entry and the one in the topmost gap.
        QTest::newRow("one of two selected") << "c" << QStringList{"c", "e"} << QStringList{"a", "b", "d"} << 2 << "d";
        QTest::newRow("the last row") << "e" << QStringList{"e"} << QStringList{"a", "b", "c", "d"} << 0 << "d";
        // "b" plays at row 1, but "a" above it goes too, so the entry that follows, "c", ends at
        // row 0 and not at row 1.
        QTest::newRow("with the row above") << "b" << QStringList{"a", "b"} << QStringList{"c", "d", "e"} << 0 << "c";
    }
    void deletingThePlayingEntry() {
        QFETCH(QString, playing);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, left);
        QFETCH(int, currentRow);
        QFETCH(QString, selectedAfter);
        world_->Add({"a", "b", "c", "d", "e"});
        QVERIFY(world_->list.PlayEntry(static_cast<int>(ListTexts().indexOf(playing))));
        QCOMPARE(world_->player.state, tl::kPlaying);
        // Compared again after the deletion: an unchanged count shows that the next entry was not
        // started, even briefly, which the stopped state alone would not show.
        const size_t playedBefore = world_->player.played.size();
        editor_->Open();
        QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
        SelectTexts(selected);
        List()->setFocus();
        // Sent as a key so that the list's own key handling is covered; other cases delete through
        // RunCommand.
        QTest::keyClick(List(), Qt::Key_Delete);

        QCOMPARE(ListTexts(), left);
        QCOMPARE(Rows(), left);
        // Stopped, and the entry now at the same row (the first when it was the last) is current,
        // opened but not played.
        QCOMPARE(world_->player.state, tl::kStopped);
        QCOMPARE(world_->list.CurrentIndex(), currentRow);
        QCOMPARE(QString::fromStdString(world_->player.openPath),
                 QString::fromStdString(world_->PathOf(left.at(currentRow).toStdString())));
        QCOMPARE(world_->player.played.size(), playedBefore);
        // Compares with a row that is not current: row 1 when the current row is 0, otherwise row
        // 0. Each data row leaves at least three entries, so both exist.
        QVERIFY(IconKey(currentRow) != IconKey(currentRow == 0 ? 1 : 0));
        // The row that moved into the topmost gap is selected and focused.
        QCOMPARE(Selected(), QStringList{selectedAfter});
        QCOMPARE(Focused(), selectedAfter);
    }

    void deletingEveryRowClosesThePlayer() {
        world_->Add({"a", "b", "c"});
        QVERIFY(world_->list.PlayEntry(1));
        editor_->Open();
        List()->selectAll();
        // With no entry left to take over, the current index becomes -1, and both the open file
        // and its lyrics have to be let go.
        editor_->RunCommand(tl::kCmdDelete);
        QCOMPARE(world_->list.Count(), 0);
        QCOMPARE(editor_->Model().rowCount(), 0);
        QCOMPARE(world_->list.CurrentIndex(), -1);
        QVERIFY(world_->player.openPath.empty());
        QVERIFY(!world_->lyrics.loaded);
    }

    void multiSelectTogglesWithoutKeyPresses() {
        world_->Add({"a", "b", "c", "d", "e"});
        editor_->Open();
        QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
        // The first entry added became the current one, so opening selected it. The clicks below
        // start from this selection.
        QCOMPARE(Selected(), QStringList{"a"});
        {
            // Multi-select must work without faked Ctrl presses. The block ends the counting
            // before Ctrl+A further down, which does send key events.
            KeyEventCounter keys;
            ClickTool(PlaylistEditor::kCmdMultiSelect);
            QVERIFY(editor_->MultiSelect());
            QVERIFY(editor_->Action(PlaylistEditor::kCmdMultiSelect)->isChecked());
            // Plain clicks add rows and take them out again.
            ClickRow(1);
            ClickRow(3);
            // "a" was selected before the mode was turned on and stays so, because a plain click
            // now toggles one row instead of replacing the selection.
            QCOMPARE(Selected(), (QStringList{"a", "b", "d"}));
            ClickRow(0);
            QCOMPARE(Selected(), (QStringList{"b", "d"}));
            QCOMPARE(keys.count, 0);
            QCOMPARE(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
            // The moves act on all of them.
            ClickTool(tl::kCmdDown);
            // "d" passes "e" and "b" passes "c", both from one click.
            QCOMPARE(ListTexts(), (QStringList{"a", "c", "b", "e", "d"}));
            QCOMPARE(Selected(), (QStringList{"b", "d"}));
            // The button turns it off again.
            ClickTool(PlaylistEditor::kCmdMultiSelect);
            QVERIFY(!editor_->MultiSelect());
            QCOMPARE(keys.count, 0);
        }
        ClickTool(PlaylistEditor::kCmdMultiSelect);
        QVERIFY(editor_->MultiSelect());
        // Closing turns it off: the next opening selects plainly again.
        QTest::mouseClick(editor_->CloseButton(), Qt::LeftButton);
        QVERIFY(!editor_->isVisible());
        QVERIFY(!editor_->MultiSelect());
        QVERIFY(!editor_->Action(PlaylistEditor::kCmdMultiSelect)->isChecked());
        editor_->Open();
        QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
        ClickRow(1);
        ClickRow(3);
        // With the mode off, the click on row 3 replaces the selection made by the click on row 1.
        QCOMPARE(Selected().size(), 1);
        QCOMPARE(Selected().front(), Rows().at(3));
        // Ctrl still extends, Ctrl+A takes every row.
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::ControlModifier, Center(1));
        QCOMPARE(Selected().size(), 2);
        QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Selected(), Rows());
    }

    void followsChangesMadeElsewhere() {
        world_->Add({"charlie", "alpha", "bravo"});
        editor_->Open();
        QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
        SelectTexts({"alpha", "bravo"});
        // From here on the playlist is changed directly and not through the editor, so the rows
        // can be right only if the notifications are handled.
        world_->Add({"delta"});
        QCOMPARE(Rows(), ListTexts());
        // "charlie" passes "alpha", an unselected row crossing a selected one, and the selection
        // must stay on its entries and not on its row numbers.
        world_->list.MoveEntryDown(0);
        QCOMPARE(Rows(), ListTexts());
        QCOMPARE(Selected(), (QStringList{"alpha", "bravo"}));
        world_->list.SortEntries(tl::kSortByFileName);
        QCOMPARE(Rows(), (QStringList{"alpha", "bravo", "charlie", "delta"}));
        QCOMPARE(Selected(), (QStringList{"alpha", "bravo"}));
        world_->list.SortEntries(tl::kSortReverse);
        QCOMPARE(Rows(), (QStringList{"delta", "charlie", "bravo", "alpha"}));
        // The same two entries as before; Selected lists them from top to bottom, so their order
        // turns round with the rows.
        QCOMPARE(Selected(), (QStringList{"bravo", "alpha"}));
        QVERIFY(IconKey(1) != IconKey(0));   // "charlie" is still the current entry
        world_->list.DeleteEntry(0);
        QCOMPARE(Rows(), ListTexts());
        world_->list.DeleteAllEntries();
        QVERIFY(Rows().isEmpty());
        world_->Add({"echo", "foxtrot"});
        QCOMPARE(Rows(), ListTexts());
        // A track change selects the new current row only when nothing is selected.
        SelectTexts({"echo"});
        world_->list.OpenEntry(1);
        // "foxtrot" is now current, but the user's own selection wins.
        QCOMPARE(Selected(), QStringList{"echo"});
        List()->clearSelection();
        world_->list.OpenEntry(0);
        // The text is the same as above for another reason: the selection was empty and "echo" has
        // just become current.
        QCOMPARE(Selected(), QStringList{"echo"});

        // Closed, it stops listening; opened again, it reads the list as it is.
        editor_->reject();
        // The fanout holds no one else in this case, so its size shows whether the editor has
        // signed off.
        QCOMPARE(fanout_->Size(), size_t(0));
        world_->Add({"golf"});
        // Moves "golf" above "foxtrot" while the editor is closed, so a reopened editor that only
        // added missing rows would show the wrong order.
        world_->list.MoveEntryUp(2);
        editor_->Open();
        QCOMPARE(fanout_->Size(), size_t(1));
        QCOMPARE(Rows(), ListTexts());
    }

    void sortKeepsEachViewsOwnSelection() {
        // The pane beside the editor: a sort must give each its own selection back.
        tl::SkinDefinition skin(tl::ScreenMetrics{240, 320, 96, 96});
        skin.Load(u"");
        tl::PlaylistPane pane(world_->list, skin);
        // The pane's model listens beside the editor's, so one sort reaches both views. It is
        // removed at the end of the case because the pane is a local and the fanout lives on until
        // cleanup.
        fanout_->Add(&pane.Model());
        world_->Add({"d", "b", "a", "c"});
        pane.show();
        editor_->Open();
        QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
        pane.selectionModel()->setCurrentIndex(pane.Model().index(1), QItemSelectionModel::ClearAndSelect);   // "b"
        SelectTexts({"d", "c"});
        editor_->Action(tl::kCmdByFileName)->trigger();
        QCOMPARE(ListTexts(), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(Rows(), ListTexts());
        // "d" and "c" go from rows 0 and 3 to rows 3 and 2. The focus stays on "c", the last one
        // named, and the playlist's current entry stays "d", the first one added.
        QCOMPARE(Selected(), (QStringList{"c", "d"}));
        QCOMPARE(Focused(), QStringLiteral("c"));
        QCOMPARE(pane.SelectedRow(), 1);
        QCOMPARE(pane.selectionModel()->selectedRows().size(), 1);
        QCOMPARE(CurrentText(), QStringLiteral("d"));
        fanout_->Remove(&pane.Model());
    }

    void playAndCloseKeys() {
        world_->Add({"a", "b", "c"});
        editor_->Open();
        QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
        SelectTexts({"c", "b"});
        QTest::keyClick(List(), Qt::Key_Return);
        QVERIFY(!editor_->isVisible());
        QCOMPARE(world_->player.state, tl::kPlaying);
        QCOMPARE(CurrentText(), QStringLiteral("b"));   // the first selected row, not the focused one

        editor_->Open();
        QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
        // Opening after a close starts afresh: the selection of "b" and "c" is gone and just the
        // current entry is selected.
        QCOMPARE(Selected(), QStringList{"b"});
        QTest::keyClick(List(), Qt::Key_Escape);
        QVERIFY(!editor_->isVisible());
        // Escape closes the editor and leaves the playback alone.
        QCOMPARE(world_->player.state, tl::kPlaying);

        // Double click plays the row clicked; the tool button plays the selection.
        world_->player.Stop();
        editor_->Open();
        QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
        // Row 2 is not the selected row: "b" was selected on opening, so playing the selection
        // would give "b" and not "c".
        QTest::mouseDClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, Center(2));
        QVERIFY(!editor_->isVisible());
        QCOMPARE(CurrentText(), QStringLiteral("c"));
        QCOMPARE(world_->player.state, tl::kPlaying);
        world_->player.Stop();
        editor_->Open();
        SelectTexts({"a"});
        ClickTool(tl::kCmdPlay);
        QCOMPARE(CurrentText(), QStringLiteral("a"));
        QCOMPARE(world_->player.state, tl::kPlaying);
        // Nothing selected: nothing plays, the editor stays.
        world_->player.Stop();
        editor_->Open();
        List()->clearSelection();
        ClickTool(tl::kCmdPlay);
        QVERIFY(editor_->isVisible());
        QCOMPARE(world_->player.state, tl::kStopped);
    }

    void addAndSaveGoThroughTheWindowsDialogs() {
        world_->Add({"a"});
        editor_->Open();
        QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
        ClickTool(tl::kCmdAddFile);
        QCOMPARE(adds_, 1);
        // The editor passes itself as the owner, so that a dialog is placed over it.
        QCOMPARE(addOwner_, editor_.get());
        QCOMPARE(Rows(), (QStringList{"a", "added"}));
        ClickTool(tl::kCmdSavePlaylist);
        QCOMPARE(saves_, 1);
    }

    void rowMenuActsOnTheSelection() {
        world_->Add({"a", "b", "c"});
        editor_->Open();
        List()->clearSelection();
        // No selection gives no menu at all, hence a null pointer and not an empty menu.
        QVERIFY(!editor_->MakeRowMenu());
        SelectTexts({"b"});
        std::unique_ptr<QMenu> one = editor_->MakeRowMenu();
        QVERIFY(one);
        QVERIFY(tl::WindowMenus::Item(one.get(), tl::kCmdPlay));
        QVERIFY(!tl::WindowMenus::Item(one.get(), tl::kCmdDownloadLyrics));
        SelectTexts({"b", "c"});
        std::unique_ptr<QMenu> several = editor_->MakeRowMenu();
        QVERIFY(!tl::WindowMenus::Item(several.get(), tl::kCmdPlay));
        SelectTexts({"b"});
        // This menu was built while "b" and "c" were selected, but its action works on the
        // selection at the moment it is triggered. Only "b" moves; moving both would give b, c, a.
        tl::WindowMenus::Item(several.get(), tl::kCmdUp)->trigger();
        QCOMPARE(ListTexts(), (QStringList{"b", "a", "c"}));
        QCOMPARE(Selected(), QStringList{"b"});
    }

    void dragMovesTheEntry() {
        // Twelve rows against a view of about six, so that the second drag has to scroll.
        world_->Add({"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11"});
        editor_->Open();
        QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
        const int r = List()->sizeHintForRow(0);
        // The editor's height without the viewport is what the other widgets and margins take;
        // adding six row heights to it leaves a viewport of six rows.
        editor_->resize(editor_->width(), editor_->height() - List()->viewport()->height() + 6 * r);
        // The layout may settle only after events have run, so the height is polled, with two
        // pixels to spare.
        QTRY_VERIFY(List()->viewport()->height() <= 6 * r + 2);
        QWidget* view = List()->viewport();

        // Down two rows inside the view: the entry follows the pointer.
        SendMouse(view, QEvent::MouseButtonPress, Center(1), Qt::LeftButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseMove, Center(3), Qt::NoButton, Qt::LeftButton);
        QVERIFY(List()->IsDragging());
        // Checked before the button is released: the playlist itself changes while the pointer
        // moves, not at the drop. "r1" has passed "r2" and "r3".
        QCOMPARE(Rows().mid(0, 4), (QStringList{"r0", "r2", "r3", "r1"}));
        QCOMPARE(Rows(), ListTexts());
        SendMouse(view, QEvent::MouseButtonRelease, Center(3), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!List()->IsDragging());
        QCOMPARE(Selected(), QStringList{"r1"});

        // Held below the view: it scrolls and the entry keeps moving until it is last.
        SendMouse(view, QEvent::MouseButtonPress, Center(0), Qt::LeftButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseMove, Center(2), Qt::NoButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseMove, QPoint(Center(0).x(), view->height() + 40), Qt::NoButton, Qt::LeftButton);
        // No further mouse event is sent, so the scrolling and the moves must go on by themselves
        // while the pointer is held outside. The time limit is generous because this takes many
        // steps.
        QTRY_COMPARE_WITH_TIMEOUT(ListTexts().back(), QStringLiteral("r0"), 10000);
        QVERIFY(List()->verticalScrollBar()->value() > 0);
        SendMouse(view, QEvent::MouseButtonRelease, QPoint(Center(0).x(), view->height() + 40), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(Rows(), ListTexts());
        // A repeated move must neither lose an entry nor double one.
        QCOMPARE(ListTexts().size(), 12);
    }

    // --- from the real window

    void theWindowsCommandOpensOneEditor() {
        tl::test::WindowRig rig("pleditor-window");
        QVERIFY(rig.Exposed());
        const QString dir = QString::fromStdString(rig.home.Dir("music"));
        // The files are named so that the order in which they are added differs from the sorted
        // order.
        for (const char* name : {"/delta.wav", "/bravo.wav", "/charlie.wav", "/alpha.wav"})
            tl::test::WriteToneWav((dir + name).toStdString(), 300);
        auto u = [](const QString& path) { return tl::PathFromNative(path.toStdString()); };
        rig.bridge->List().AddEntry(u(dir + "/delta.wav"));

        rig.window->RunCommand(tl::kCmdModifyPlaylist);
        // Finds editors as children of the window, which also lets the second command be checked
        // for a duplicate.
        auto editors = rig.window->findChildren<PlaylistEditor*>();
        QCOMPARE(editors.size(), 1);
        PlaylistEditor* editor = editors.front();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QVERIFY(!editor->isModal());
        // The whole tool row fits the window's width.
        for (QAction* a : editor->Tools()->actions()) QVERIFY(editor->Tools()->widgetForAction(a)->isVisible());
        // A second command brings the same one forward.
        rig.window->RunCommand(tl::kCmdModifyPlaylist);
        QCOMPARE(rig.window->findChildren<PlaylistEditor*>().size(), 1);

        // "Add" runs the window's chooser over the editor and adds what it gives.
        QWidget* chooserOwner = nullptr;
        // Replaces the dialog with a function that fills in the result and returns the OK code, so
        // nothing waits for a user. It refers to locals of this case and must not be called after
        // it ends.
        rig.window->Dialogs().SetChooser([&](tl::ChooserState& state, QWidget* owner) {
            chooserOwner = owner;
            state.result = {u(dir + "/bravo.wav"), u(dir + "/charlie.wav"), u(dir + "/alpha.wav")};
            return int(tl::kChooserOk);
        });
        editor->Action(tl::kCmdAddFile)->trigger();
        QCOMPARE(chooserOwner, editor);
        QCOMPARE(editor->Model().rowCount(), 4);
        QCOMPARE(rig.bridge->Count(), 4);

        // Sort by file name keeps the current entry and the selection on their entries.
        editor->List()->SelectOnly(1);   // "bravo"
        editor->Action(tl::kCmdByFileName)->trigger();
        QStringList texts;
        for (int i = 0; i < rig.bridge->Count(); ++i) texts << rig.bridge->EntryText(i);
        QCOMPARE(texts, (QStringList{"alpha", "bravo", "charlie", "delta"}));
        // "delta" was the only entry at first and so the current one; the sort takes it from row 0
        // to row 3.
        QCOMPARE(rig.bridge->EntryText(rig.bridge->CurrentIndex()), QStringLiteral("delta"));
        QCOMPARE(editor->List()->SelectedRows(), QList<int>{1});

        // "Save" writes the list to the chosen file, replacing what was there.
        const QString lists = QString::fromStdString(rig.home.Dir("lists"));
        const QString saved = QString::fromStdString(rig.home.File("lists/saved.m3u", "old contents\n"));
        rig.window->Dialogs().SetSaveName([&](QWidget*) { return saved; });
        editor->Action(tl::kCmdSavePlaylist)->trigger();
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        QVERIFY(!written.contains("old contents"));
        const qsizetype a = written.indexOf("alpha.wav"), b = written.indexOf("bravo.wav"),
                        c = written.indexOf("charlie.wav"), d = written.indexOf("delta.wav");
        // indexOf gives -1 for a missing name, so this checks both that all four are there and
        // that they follow the sorted order.
        QVERIFY(a >= 0 && a < b && b < c && c < d);
        // Hidden files are listed too, so that a temporary file left over from the saving would
        // show up.
        QCOMPARE(QDir(lists).entryList(QDir::Files | QDir::Hidden), QStringList{"saved.m3u"});
        // A file that cannot be written is said so, and nothing is left behind.
        rig.window->Dialogs().SetSaveName([&](QWidget*) { return lists + "/missing/list.m3u"; });
        QString warned;
        // Has to be set up before the save is triggered: the warning is modal, and trigger returns
        // only once the box has been closed.
        tl::test::WhenModal<QMessageBox>([&](QMessageBox* box) {
            warned = box->text();
            box->accept();
        });
        editor->Action(tl::kCmdSavePlaylist)->trigger();
        QVERIFY(warned.contains("missing/list.m3u"));
        QCOMPARE(QDir(lists).entryList(QDir::Files | QDir::Hidden), QStringList{"saved.m3u"});

        // Deleting the playing entry from the editor stops it.
        QVERIFY(rig.bridge->List().PlayEntry(3));
        // The state is polled because playback may not have begun when PlayEntry returns.
        QTRY_COMPARE_WITH_TIMEOUT(rig.bridge->State(), 1, 10000);
        editor->List()->SelectOnly(3);
        editor->RunCommand(tl::kCmdDelete);
        QCOMPARE(rig.bridge->Count(), 3);
        // The deleted entry was the last one, so the first becomes current, as in the case with
        // the fakes.
        QCOMPARE(rig.bridge->CurrentIndex(), 0);
        QCOMPARE(rig.bridge->State(), 0);
    }
};

// Supplies main with a QApplication and runs the private slots as cases. The class with Q_OBJECT
// is defined in this source file, so its moc output has to be included below.
QTEST_MAIN(PlaylistEditorTest)
#include "PlaylistEditorTest.moc"
