// The playlist pane over a real playlist (engine and lyrics are in-memory doubles): its rows
// follow every change of the list, and its keys, clicks and drags act through the list.
#include <QAbstractItemModelTester>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

#include "PaneFakes.h"
#include "shell/window/PlaylistModel.h"
#include "shell/window/PlaylistPane.h"
#include "skin/Skin.h"
#include "tests/support/ItemRows.h"

using tl::PlaylistModel;
using tl::PlaylistPane;
using tl::test::PaneWorld;
using tl::test::RowTexts;
using tl::test::SendMouse;
using tl::test::Strings;

namespace {

// Tolerates small shading: each of red, green and blue may differ by up to 23, so 100 against 123
// passes and 100 against 124 does not. Alpha is not compared.
bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 && std::abs(qBlue(a) - qBlue(b)) < 24;
}

}  // namespace

// Each test slot, and each row of a data-driven one, runs between init() and cleanup(), so it
// starts with a new world, skin and pane and can rely on nothing left by another. Changes go
// either into the list directly or through the pane by keys, mouse events and calls; the checks
// then read both ends, the list and the pane's model, because the list tells the model about
// changes as its listener.
class PlaylistPaneTest : public QObject {
    Q_OBJECT
private:
    // Members are declared in the order they depend on each other. The pane is built on the list
    // and the skin, and the tester watches the pane's model, so destruction in reverse order takes
    // the users down first.
    std::unique_ptr<PaneWorld> world_;
    std::unique_ptr<tl::SkinDefinition> skin_;
    std::unique_ptr<PlaylistPane> pane_;
    // Checks the model's own consistency whenever it signals a change, for instance that rows
    // announced as inserted or removed match rowCount(). A broken signal fails the running test
    // even if the rows look right afterwards.
    std::unique_ptr<QAbstractItemModelTester> tester_;

    PlaylistModel& Model() { return pane_->Model(); }
    // What the view would show, read through the model. ListTexts() reads the list itself, so
    // comparing the two catches a model that missed a change.
    QStringList Rows() { return RowTexts(Model()); }
    QStringList ListTexts() { return Strings(world_->Texts()); }
    QString Text(int row) { return QString::fromStdU16String(world_->list.EntryText(row)); }
    // Gives the first row with this text, or -1 when there is none. The answer holds only until
    // the next sort, move or deletion, so callers look it up again.
    int RowOf(const QString& text) { return static_cast<int>(Rows().indexOf(text)); }
    // In viewport coordinates, which is why mouse events are sent to the viewport and not to the
    // pane. Scrolling changes the result, so it is worked out anew at each use.
    QPoint Center(int row) { return pane_->visualRect(Model().index(row)).center(); }
    // Sets the current index and the selection together, leaving exactly one row selected. It goes
    // through the selection model only, so it does not open or play the entry.
    void Select(int row) {
        pane_->selectionModel()->setCurrentIndex(Model().index(row), QItemSelectionModel::ClearAndSelect);
    }
    bool Bold(int row) { return Model().index(row).data(Qt::FontRole).value<QFont>().bold(); }
    // The pane with `visibleRows` rows of room.
    void FitRows(int visibleRows) {
        // Needs at least one row, since the size hint of a missing row is -1; add entries before
        // calling FitRows(). The frame takes room at the top and the bottom, so rows of 20 pixels
        // with a 1 pixel frame give 5 * 20 + 2 = 102. Pending events are then handled so that
        // later visualRect() calls see the new layout.
        const int r = pane_->sizeHintForRow(0);
        pane_->resize(220, visibleRows * r + 2 * pane_->frameWidth());
        QCoreApplication::processEvents();
    }

private slots:
    void init() {
        world_ = std::make_unique<PaneWorld>();
        skin_ = std::make_unique<tl::SkinDefinition>(tl::ScreenMetrics{240, 320, 96, 96});
        skin_->Load(u"");
        pane_ = std::make_unique<PlaylistPane>(world_->list, *skin_);
        // The model belongs to the pane, so it can be registered only once the pane exists.
        // Without this the rows would stay as they were when the pane was built.
        world_->list.SetListener(&pane_->Model());
        tester_ = std::make_unique<QAbstractItemModelTester>(&pane_->Model(),
                                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        pane_->resize(220, 200);
        pane_->show();
        // Tests that scroll, click or grab pixels need a window that is really laid out and shown;
        // a timeout here fails the test before its body runs.
        QVERIFY(QTest::qWaitForWindowExposed(pane_.get()));
    }
    void cleanup() {
        // The list holds a plain pointer to the pane's model. It is cleared before the pane goes,
        // so the list cannot notify a destroyed model.
        world_->list.SetListener(nullptr);
        // From here on the objects go in the reverse of the order in init(), users before what
        // they use.
        tester_.reset();
        pane_.reset();
        skin_.reset();
        world_.reset();
    }

    void rowsFollowTheList() {
        world_->Add({"charlie", "alpha", "bravo", "delta"});
        QCOMPARE(Rows(), (QStringList{"charlie", "alpha", "bravo", "delta"}));
        // Adding to an empty list makes the first entry current, so "charlie" carries the bold
        // mark from the start. The steps below follow it from row to row.
        QCOMPARE(world_->list.CurrentIndex(), 0);
        QVERIFY(Bold(0));
        QVERIFY(!Bold(1));

        world_->list.MoveEntryDown(0);
        QCOMPARE(Rows(), ListTexts());
        QCOMPARE(Rows().at(1), QStringLiteral("charlie"));
        QVERIFY(Bold(1));   // the current entry moved and its mark with it
        QVERIFY(!Bold(0));
        // Row 3, "bravo", changes places with row 2, "delta"; the current entry at row 1 is not
        // touched.
        world_->list.MoveEntryUp(3);
        QCOMPARE(Rows(), (QStringList{"alpha", "charlie", "delta", "bravo"}));

        world_->list.DeleteEntry(2);
        QCOMPARE(Rows(), (QStringList{"alpha", "charlie", "bravo"}));
        // Sorting moves "charlie" from row 1 to row 2, and the bold mark must go with the entry
        // rather than stay on the row number. The reverse sort then brings it to row 0.
        world_->list.SortEntries(tl::kSortByFileName);
        QCOMPARE(Rows(), (QStringList{"alpha", "bravo", "charlie"}));
        QVERIFY(Bold(2));
        world_->list.SortEntries(tl::kSortReverse);
        QCOMPARE(Rows(), (QStringList{"charlie", "bravo", "alpha"}));
        QVERIFY(Bold(0));

        world_->Add({"echo"});
        QCOMPARE(Rows(), ListTexts());
        world_->list.DeleteAllEntries();
        QVERIFY(Rows().isEmpty());
        // An emptied list behaves like a new one: the next entry added becomes current again.
        world_->Add({"foxtrot"});
        QCOMPARE(Rows(), QStringList{"foxtrot"});
        QVERIFY(Bold(0));
    }

    void aModelMadeLateReadsTheListAsItIs() {
        // With no listener, no model hears of the entries added next. The models built below can
        // know them only by reading the list in their constructors.
        world_->list.SetListener(nullptr);
        world_->Add({"one", "two", "three"});
        world_->list.OpenEntry(1);
        PlaylistModel late(world_->list);
        QCOMPARE(late.rowCount(), 3);
        QCOMPARE(late.index(2).data().toString(), QStringLiteral("three"));
        QCOMPARE(late.CurrentRow(), 1);
        QVERIFY(late.index(1).data(Qt::FontRole).value<QFont>().bold());
        // A pane made now starts on the current entry's row.
        PlaylistPane latePane(world_->list, *skin_);
        QCOMPARE(latePane.Model().rowCount(), 3);
        QCOMPARE(latePane.SelectedRow(), 1);
        world_->list.SetListener(&pane_->Model());
    }

    void aRowShowsTheStreamTitleOnceItPlays() {
        world_->Add({"one"});
        QVERIFY(world_->list.AddEntry(u"http://radio.example/live"));
        QCOMPARE(Rows().at(1), QStringLiteral("http://radio.example/live"));
        // The spy starts after both entries are in, so it records only what playing and the title
        // cause.
        QSignalSpy changed(&Model(), &QAbstractItemModel::dataChanged);
        world_->list.PlayEntry(1);
        // Setting the title on the player double tells nobody. The row changes when
        // OnPlayerState() reports to the list, which is the step under test.
        world_->player.streamTitle = u"Artist - Song";
        world_->list.OnPlayerState(tl::kPlaying, false);
        QCOMPARE(Rows().at(1), QStringLiteral("Artist - Song"));
        // Starting to play may signal other changes too, so one matching signal is enough.
        // Argument 0 is the first changed index and argument 2 the list of changed roles, which
        // must name the display role for a view to redraw the text.
        QVERIFY(std::any_of(changed.begin(), changed.end(), [](const QList<QVariant>& args) {
            return args.at(0).toModelIndex().row() == 1 && args.at(2).value<QList<int>>().contains(Qt::DisplayRole);
        }));
        // The same text again changes nothing.
        changed.clear();
        world_->list.OnPlayerState(tl::kPlaying, false);
        QCOMPARE(changed.count(), 0);
    }

    void theOpenedEntryIsTheSelectedRow() {
        world_->Add({"one", "two", "three"});
        QCOMPARE(pane_->SelectedRow(), 0);   // the first add opened entry 0
        Select(2);
        // Next counts from the current entry, 0, and not from the selected row, 2. It therefore
        // opens entry 1, and the selection leaves row 2 to follow it.
        world_->list.ExecuteCommand(tl::kCmdNext);
        QCOMPARE(world_->list.CurrentIndex(), 1);
        QCOMPARE(pane_->SelectedRow(), 1);
        QCOMPARE(pane_->currentIndex().row(), 1);
        // Far down a long list the selected row is brought into view.
        for (int i = 0; i < 40; ++i) world_->Add({"more" + std::to_string(i)});
        // There are now 3 + 40 = 43 entries and room for 5, so row 38 lies far outside the view
        // until the pane scrolls.
        FitRows(5);
        world_->list.PlayEntry(38);
        QCOMPARE(pane_->SelectedRow(), 38);
        QVERIFY(pane_->viewport()->rect().contains(Center(38)));
    }

    // Traced over four rows: Down from 3 goes to 0, Up from 0 back to 3, Up again to 2 and Down to
    // 3. Both ends and an ordinary step are covered in each direction.
    void arrowKeysWrapAround() {
        world_->Add({"one", "two", "three", "four"});
        Select(3);
        QTest::keyClick(pane_.get(), Qt::Key_Down);
        QCOMPARE(pane_->SelectedRow(), 0);
        QTest::keyClick(pane_.get(), Qt::Key_Up);
        QCOMPARE(pane_->SelectedRow(), 3);
        QTest::keyClick(pane_.get(), Qt::Key_Up);
        QCOMPARE(pane_->SelectedRow(), 2);
        QTest::keyClick(pane_.get(), Qt::Key_Down);
        QCOMPARE(pane_->SelectedRow(), 3);
        // The keys only choose a row; nothing is played or moved.
        QCOMPARE(world_->list.CurrentIndex(), 0);
        QCOMPARE(Rows(), (QStringList{"one", "two", "three", "four"}));
    }

    void arrowKeysOnASingleRowStayPut() {
        world_->Add({"only"});
        // The only row is both first and last, so wrapping in either direction lands on it again.
        // The selection must not be lost on the way.
        QTest::keyClick(pane_.get(), Qt::Key_Down);
        QCOMPARE(pane_->SelectedRow(), 0);
        QTest::keyClick(pane_.get(), Qt::Key_Up);
        QCOMPARE(pane_->SelectedRow(), 0);
    }

    void doubleClickPlaysThatEntry() {
        world_->Add({"one", "two", "three"});
        QTest::mouseDClick(pane_->viewport(), Qt::LeftButton, Qt::NoModifier, Center(2));
        QCOMPARE(world_->list.CurrentIndex(), 2);
        QCOMPARE(world_->player.state, tl::kPlaying);
        QVERIFY(!world_->player.played.empty());
        QCOMPARE(world_->player.played.back(), world_->PathOf("three"));
        // The selection ends on the played row as well, so a following Delete or move acts on the
        // entry being heard.
        QCOMPARE(pane_->SelectedRow(), 2);
        // A double click below the last row plays nothing else.
        const size_t plays = world_->player.played.size();
        QTest::mouseDClick(pane_->viewport(), Qt::LeftButton, Qt::NoModifier,
                           QPoint(10, pane_->viewport()->height() - 2));
        QCOMPARE(world_->player.played.size(), plays);
    }

    void returnPlaysTheSelectedRow() {
        world_->Add({"one", "two", "three"});
        Select(1);
        // The selection alone leaves entry 0 current; it is Return that makes row 1 current and
        // starts it.
        QTest::keyClick(pane_.get(), Qt::Key_Return);
        QCOMPARE(world_->list.CurrentIndex(), 1);
        QCOMPARE(world_->player.state, tl::kPlaying);
        QCOMPARE(world_->player.played.back(), world_->PathOf("two"));
    }

    // Qt Test runs deletingThePlayingEntry() once for each row here. After a deletion the entry
    // that slid into the gap becomes current, at the same index. Deleting index 2 of three leaves
    // only 0 and 1, so the choice goes round to 0, "one".
    void deletingThePlayingEntry_data() {
        QTest::addColumn<int>("playing");
        QTest::addColumn<int>("nextCurrent");
        QTest::addColumn<QString>("nextText");
        QTest::newRow("first") << 0 << 0 << "two";
        QTest::newRow("middle") << 1 << 1 << "three";
        QTest::newRow("last") << 2 << 0 << "one";
    }
    void deletingThePlayingEntry() {
        QFETCH(int, playing);
        QFETCH(int, nextCurrent);
        QFETCH(QString, nextText);
        world_->Add({"one", "two", "three"});
        world_->list.PlayEntry(playing);
        QCOMPARE(pane_->SelectedRow(), playing);
        // Delete acts on the selected row. PlayEntry() has just selected the playing one, as the
        // check above confirms, so no Select() is needed.
        QTest::keyClick(pane_.get(), Qt::Key_Delete);
        QCOMPARE(Rows(), ListTexts());
        QCOMPARE(Rows().size(), 2);
        QCOMPARE(world_->player.state, tl::kStopped);
        QCOMPARE(world_->list.CurrentIndex(), nextCurrent);
        QCOMPARE(Text(nextCurrent), nextText);
        // Playback has stopped, yet the player already holds the next entry's file: it is opened,
        // not started.
        QCOMPARE(world_->player.openPath, world_->PathOf(nextText.toStdString()));
        QCOMPARE(pane_->SelectedRow(), nextCurrent);
        QVERIFY(Bold(nextCurrent));
    }

    void deletingAnotherRowSelectsTheRowThatTookItsPlace() {
        world_->Add({"one", "two", "three", "four"});
        Select(1);
        // "three" moves up into row 1 and is selected there. The current entry, 0, lies above the
        // deleted row, so its index does not shift.
        pane_->DeleteSelected();
        QCOMPARE(Rows(), (QStringList{"one", "three", "four"}));
        QCOMPARE(world_->list.CurrentIndex(), 0);
        QCOMPARE(pane_->SelectedRow(), 1);
        // The last row: the one above it takes the selection.
        Select(2);
        pane_->DeleteSelected();
        QCOMPARE(Rows(), (QStringList{"one", "three"}));
        QCOMPARE(pane_->SelectedRow(), 1);
        // Nothing selected: nothing deleted.
        pane_->selectionModel()->clearSelection();
        pane_->DeleteSelected();
        QCOMPARE(Rows().size(), 2);
    }

    void deleteAllEmptiesTheListAndClosesThePlayer() {
        world_->Add({"one", "two", "three"});
        world_->list.PlayEntry(1);
        pane_->DeleteAll();
        QVERIFY(Rows().isEmpty());
        QCOMPARE(world_->list.Count(), 0);
        // An empty list has no current entry, and -1 stands for that. Code that uses the index has
        // to allow for it.
        QCOMPARE(world_->list.CurrentIndex(), -1);
        QCOMPARE(world_->player.state, tl::kStopped);
        QVERIFY(world_->player.openPath.empty());
    }

    // Each move must carry three things along with the row: the text, the selection and the list's
    // current index. "one" was added first and is current, so both indexes can be followed
    // together from 0 to 1, to 2 and back to 1.
    void upAndDownMoveTheSelectedEntry() {
        world_->Add({"one", "two", "three"});
        Select(0);
        pane_->MoveSelectedUp();   // the first row cannot go up
        QCOMPARE(Rows(), (QStringList{"one", "two", "three"}));
        pane_->MoveSelectedDown();
        QCOMPARE(Rows(), (QStringList{"two", "one", "three"}));
        QCOMPARE(pane_->SelectedRow(), 1);
        QCOMPARE(world_->list.CurrentIndex(), 1);   // "one" is current and moved with its row
        pane_->MoveSelectedDown();
        QCOMPARE(Rows(), (QStringList{"two", "three", "one"}));
        QCOMPARE(pane_->SelectedRow(), 2);
        pane_->MoveSelectedDown();   // the last row cannot go down
        QCOMPARE(Rows(), (QStringList{"two", "three", "one"}));
        pane_->MoveSelectedUp();
        QCOMPARE(Rows(), (QStringList{"two", "one", "three"}));
        QCOMPARE(pane_->SelectedRow(), 1);
        QCOMPARE(world_->list.CurrentIndex(), 1);
    }

    // The second case keeps the two entries apart, which would expose a sort that moves the
    // selection to the current entry.
    void sortingKeepsTheCurrentAndTheSelectedEntry_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("selected");
        QTest::newRow("selected is current") << "delta" << "delta";
        QTest::newRow("selected is another") << "delta" << "alpha";
    }
    void sortingKeepsTheCurrentAndTheSelectedEntry() {
        QFETCH(QString, current);
        QFETCH(QString, selected);
        world_->Add({"charlie", "delta", "alpha", "bravo"});
        // Playing an entry also selects it, so Select() has to come second or its choice would be
        // overwritten.
        world_->list.PlayEntry(RowOf(current));
        Select(RowOf(selected));
        // The three sorts run on the same list one after another. "delta" goes to row 3, then 0,
        // then 3, while "alpha" goes to 0, 3 and 0. Rows are looked up by text after each sort for
        // that reason.
        for (int32_t kind : {int32_t(tl::kSortByFileName), int32_t(tl::kSortReverse), int32_t(tl::kSortByFilePath)}) {
            world_->list.SortEntries(kind);
            QCOMPARE(Rows(), ListTexts());
            QCOMPARE(Text(world_->list.CurrentIndex()), current);
            QVERIFY(Bold(RowOf(current)));
            QCOMPARE(pane_->SelectedRow(), RowOf(selected));
            QCOMPARE(pane_->currentIndex().row(), RowOf(selected));
        }
        QCOMPARE(Rows(), (QStringList{"alpha", "bravo", "charlie", "delta"}));
        // Reordering must not interrupt what is playing.
        QCOMPARE(world_->player.state, tl::kPlaying);
    }

    void sortingScrollsTheSelectedRowIntoView() {
        std::vector<std::string> names;
        // Starting at 100 keeps every name at three digits, "n100" to "n129", so text order and
        // number order agree. Reversing 30 of them takes "n100" from row 0 to row 29.
        for (int i = 0; i < 30; ++i) names.push_back("n" + std::to_string(100 + i));
        world_->Add(names);
        FitRows(5);
        Select(0);
        // Starts from the top, where row 29 is out of sight with room for 5, so the check at the
        // end passes only if the sort itself scrolled.
        pane_->scrollToTop();
        world_->list.SortEntries(tl::kSortReverse);
        QCOMPARE(pane_->SelectedRow(), 29);
        QVERIFY(pane_->viewport()->rect().contains(Center(29)));
    }

    void dragFollowsThePointerRowByRow() {
        world_->Add({"one", "two", "three", "four", "five"});
        // Room for 8 rows with only 5 filled leaves empty space below the last row, needed for the
        // step where the pointer is over no row.
        FitRows(8);
        QWidget* vp = pane_->viewport();
        SendMouse(vp, QEvent::MouseButtonPress, Center(0), Qt::LeftButton, Qt::LeftButton);
        // One long move does two things: it passes the distance that starts a drag and carries
        // "one" from row 0 to row 3. The rows between close up by one. In a move event no button
        // is the cause, but the left one is still held.
        SendMouse(vp, QEvent::MouseMove, Center(3), Qt::NoButton, Qt::LeftButton);
        QVERIFY(pane_->IsDragging());
        QCOMPARE(Rows(), (QStringList{"two", "three", "four", "one", "five"}));
        QCOMPARE(world_->list.CurrentIndex(), 3);   // "one" was current and still is
        QCOMPARE(pane_->SelectedRow(), 3);
        SendMouse(vp, QEvent::MouseMove, Center(1), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(Rows(), (QStringList{"two", "one", "three", "four", "five"}));
        // Below the last row but above the bottom band: no row there, nothing moves.
        SendMouse(vp, QEvent::MouseMove, QPoint(10, Center(4).y() + 2 * pane_->sizeHintForRow(0)), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(Rows(), (QStringList{"two", "one", "three", "four", "five"}));
        SendMouse(vp, QEvent::MouseButtonRelease, QPoint(10, Center(4).y() + 2 * pane_->sizeHintForRow(0)), Qt::LeftButton,
             Qt::NoButton);
        QVERIFY(!pane_->IsDragging());
        QCOMPARE(Rows(), (QStringList{"two", "one", "three", "four", "five"}));
        QCOMPARE(pane_->SelectedRow(), 1);
        QCOMPARE(Rows(), ListTexts());
    }

    void aDragBelowThePaneMovesTheEntryToTheEnd() {
        std::vector<std::string> names;
        for (int i = 0; i < 12; ++i) names.push_back("r" + std::to_string(10 + i));
        world_->Add(names);
        FitRows(4);
        QWidget* vp = pane_->viewport();
        // 30 pixels outside the viewport. While a button is held a widget still gets such
        // positions, so the pane has to handle them.
        const QPoint below(20, vp->height() + 30);
        SendMouse(vp, QEvent::MouseButtonPress, Center(1), Qt::LeftButton, Qt::LeftButton);
        // Sideways, so the drag starts on the row it was pressed on.
        SendMouse(vp, QEvent::MouseMove, Center(1) + QPoint(QApplication::startDragDistance() + 1, 0), Qt::NoButton,
             Qt::LeftButton);
        QVERIFY(pane_->IsDragging());
        QCOMPARE(RowOf("r11"), 1);
        // Each move event below the edge takes the entry one row further: to 2 on the first pass
        // and to 11, the last row, on the tenth. Here the pointer's distance from the edge does
        // not matter.
        for (int i = 0; i < 10; ++i) {
            SendMouse(vp, QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
            QCOMPARE(RowOf("r11"), 2 + i);
        }
        QCOMPARE(RowOf("r11"), 11);
        SendMouse(vp, QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);   // already last: stays
        QCOMPARE(RowOf("r11"), 11);
        // The view has scrolled along with the dragged entry, which also puts row 11 on screen for
        // the press that follows.
        QCOMPARE(pane_->verticalScrollBar()->value(), pane_->verticalScrollBar()->maximum());
        SendMouse(vp, QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
        QVERIFY(!pane_->IsDragging());
        QCOMPARE(RowOf("r11"), 11);
        QCOMPARE(pane_->SelectedRow(), 11);
        QCOMPARE(Rows(), ListTexts());
        // And back up through the top band.
        SendMouse(vp, QEvent::MouseButtonPress, Center(11), Qt::LeftButton, Qt::LeftButton);
        SendMouse(vp, QEvent::MouseMove, Center(11) - QPoint(QApplication::startDragDistance() + 1, 0), Qt::NoButton,
             Qt::LeftButton);
        // Eleven steps lead from row 11 to row 0. The three extra ones show that the entry stays
        // at the top once it is there.
        for (int i = 0; i < 14; ++i) SendMouse(vp, QEvent::MouseMove, QPoint(20, -5), Qt::NoButton, Qt::LeftButton);
        SendMouse(vp, QEvent::MouseButtonRelease, QPoint(20, -5), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(RowOf("r11"), 0);
        QCOMPARE(pane_->verticalScrollBar()->value(), 0);
    }

    void aDragRestingInTheBandKeepsMoving() {
        std::vector<std::string> names;
        for (int i = 0; i < 8; ++i) names.push_back("s" + std::to_string(i));
        world_->Add(names);
        FitRows(4);
        QWidget* vp = pane_->viewport();
        SendMouse(vp, QEvent::MouseButtonPress, Center(0), Qt::LeftButton, Qt::LeftButton);
        SendMouse(vp, QEvent::MouseMove, QPoint(20, vp->height() - 1), Qt::NoButton, Qt::LeftButton);
        QVERIFY(pane_->IsDragging());
        // No more moves: the pointer rests in the bottom band.
        QTRY_COMPARE_WITH_TIMEOUT(RowOf("s0"), 7, 10000);
        SendMouse(vp, QEvent::MouseButtonRelease, QPoint(20, vp->height() - 1), Qt::LeftButton, Qt::NoButton);
        // Gives any repeat still pending after the release time to fire before the order is
        // checked again.
        QTest::qWait(3 * PlaylistPane::kBandRepeatMs);
        QCOMPARE(RowOf("s0"), 7);
        QCOMPARE(Rows(), ListTexts());
    }

    void theRowMenuIsAskedFor() {
        world_->Add({"one", "two"});
        QSignalSpy menu(pane_.get(), &PlaylistPane::contextMenuRequested);
        QWidget* vp = pane_->viewport();
        // A right click selects the row under it and asks for the menu there.
        SendMouse(vp, QEvent::MouseButtonPress, Center(1), Qt::RightButton, Qt::RightButton);
        SendMouse(vp, QEvent::MouseButtonRelease, Center(1), Qt::RightButton, Qt::NoButton);
        // Mouse events sent by hand do not bring a context menu event with them as real input
        // does, so the test sends that one itself. The signal carries the global position first
        // and then the row.
        QContextMenuEvent click(QContextMenuEvent::Mouse, Center(1), vp->mapToGlobal(Center(1)));
        QCoreApplication::sendEvent(vp, &click);
        QCOMPARE(menu.count(), 1);
        QCOMPARE(menu.at(0).at(0).toPoint(), vp->mapToGlobal(Center(1)));
        QCOMPARE(menu.at(0).at(1).toInt(), 1);
        QCOMPARE(pane_->SelectedRow(), 1);
        // A press held still asks for it too; a press that moves away does not.
        SendMouse(vp, QEvent::MouseButtonPress, Center(0), Qt::LeftButton, Qt::LeftButton);
        // Returns as soon as the signal arrives; ten times the hold time is only the limit for a
        // slow machine. The spy keeps the first request, so the count goes to 2.
        QVERIFY(menu.wait(10 * PlaylistPane::kHoldMs));
        QCOMPARE(menu.count(), 2);
        QCOMPARE(menu.at(1).at(0).toPoint(), vp->mapToGlobal(Center(0)));
        SendMouse(vp, QEvent::MouseButtonRelease, Center(0), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!pane_->IsDragging());
        // Released at once, before the hold time is over. Twice that time then passes, and the
        // count must still be 2.
        SendMouse(vp, QEvent::MouseButtonPress, Center(0), Qt::LeftButton, Qt::LeftButton);
        SendMouse(vp, QEvent::MouseButtonRelease, Center(0), Qt::LeftButton, Qt::NoButton);
        QTest::qWait(2 * PlaylistPane::kHoldMs);
        QCOMPARE(menu.count(), 2);
    }

    void ctrlQAsksToClose() {
        QSignalSpy close(pane_.get(), &PlaylistPane::closeRequested);
        QSignalSpy keys(pane_.get(), &PlaylistPane::keyActivity);
        QTest::keyClick(pane_.get(), Qt::Key_Q);
        QCOMPARE(close.count(), 0);
        QCOMPARE(keys.count(), 1);
        QTest::keyClick(pane_.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(close.count(), 1);
        // Only a lower bound is checked, because a key click with a modifier also sends the press
        // of the Ctrl key itself, which may count as activity of its own.
        QVERIFY(keys.count() > 1);
    }

    void coloursComeFromTheSkin() {
        world_->Add({"one", "two", "three"});
        // The built-in skin first.
        QCOMPARE(pane_->palette().color(QPalette::Base), QColor::fromRgb(skin_->SecondColor(tl::SkinColor2::PlaylistBack)));
        tl::test::TempDir dir("pane-skin");
        const std::string file = dir.File("colours.gps", "[Tunelume Skin PocketPC]\n"
                                                          "PlaylistBackColor=10,20,30\n"
                                                          "PlaylistTextColor=250,240,40\n");
        skin_->Load(tl::Utf8ToUtf16(file));
        // Loading changes the skin object but not what the pane has already set up. The pane takes
        // the new colours from the skin it was built with when this is called.
        pane_->ApplySkinColors();
        QCoreApplication::processEvents();
        const QImage shot = pane_->viewport()->grab().toImage();
        // Set PANE_SHOT to a file path to keep the picture for a look by eye; the checks do not
        // depend on it.
        if (qEnvironmentVariableIsSet("PANE_SHOT")) shot.save(qEnvironmentVariable("PANE_SHOT"));
        // Below the rows: the back colour.
        QCOMPARE(QColor(shot.pixel(shot.width() / 2, shot.height() - 3)), QColor(10, 20, 30));
        // A row that is not selected: text in the text colour on the back colour.
        const QRect row = pane_->visualRect(Model().index(2));
        // Adding the first entry selected row 0. Row 2 must be unselected, or it would be drawn in
        // highlight colours and the pixel checks would be meaningless.
        QVERIFY(pane_->SelectedRow() != 2);
        bool text = false;
        // Letter edges are blended with the background, so only some pixels have the exact text
        // colour. The whole row is searched, and the search stops at the first match.
        for (int y = row.top(); y <= row.bottom() && !text; ++y)
            for (int x = row.left(); x <= row.right() && !text; ++x) text = QColor(shot.pixel(x, y)) == QColor(250, 240, 40);
        QVERIFY(text);
        QCOMPARE(QColor(shot.pixel(row.right() - 2, row.center().y())), QColor(10, 20, 30));
    }

    void longNamesEndAtTheEdge() {
        // 200 wide letters are far more than the 220 pixel pane can show.
        world_->Add({std::string(200, 'w')});
        QCoreApplication::processEvents();
        QCOMPARE(pane_->horizontalScrollBar()->maximum(), 0);
        // The name is cut short with "..." before the edge: the last pixels of the (selected)
        // row are the highlight alone (the style shades it a little), not the middle of a letter.
        const QImage shot = pane_->viewport()->grab().toImage();
        const QRect row = pane_->visualRect(Model().index(0)).intersected(pane_->viewport()->rect());
        // The loop below leaves out two pixel lines at the top and two at the bottom, so a row of
        // 4 or fewer would give it nothing to check and let the test pass emptily.
        QVERIFY(row.height() > 4);
        const int x = shot.width() - 3;
        const QRgb highlight = shot.pixel(x, row.center().y());
        for (int y = row.top() + 2; y <= row.bottom() - 2; ++y)
            QVERIFY2(Near(shot.pixel(x, y), highlight), qPrintable(QStringLiteral("y %1").arg(y)));
        bool letters = false;
        // The counterpart of the edge check: somewhere in the middle column a pixel must differ
        // from the highlight. Without it a row with no text drawn at all would pass.
        for (int y = row.top(); y <= row.bottom() && !letters; ++y) letters = !Near(shot.pixel(row.center().x(), y), highlight);
        QVERIFY(letters);
    }
};

// Supplies main() with an application object and runs the private slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PlaylistPaneTest)
#include "PlaylistPaneTest.moc"
