/*
 * Shows the playlist as a single-selection list and turns keys, double-clicks and drags into
 * playlist commands. The pane changes no rows itself: a command goes to list_, the model follows
 * the playlist, and the pane then moves the selection to the row the user expects to keep working
 * on. Mouse events are shared between the base view and drag_, which can take moves and the final
 * release for itself. Closing and the context menu are left to whoever listens to the signals.
 */
#include "shell/window/PlaylistPane.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "playlist/Playlist.h"
#include "shell/window/PlaylistModel.h"
#include "skin/Skin.h"

namespace tl {

PlaylistPane::PlaylistPane(Playlist& list, const SkinDefinition& skin, QWidget* parent)
    : QListView(parent),
      list_(list),
      skin_(skin),
      model_(new PlaylistModel(list, this)),
      drag_(*this, list, [this](int row) { SelectRow(row); },
            [this](QPoint globalPos) { Q_EMIT contextMenuRequested(globalPos, SelectedRow() >= 0 ? 1 : 0); }) {
    // setModel creates a new selection model, so the model can be given the right one only after
    // this call. RowState and the restore after a sort depend on it.
    setModel(model_);
    model_->SetSelectionModel(selectionModel());
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own drag and drop stays off because drag_ handles the mouse moves.
    setDragEnabled(false);
    setAutoScroll(false);   // the drag scrolls by its own bands
    setUniformItemSizes(true);
    setWrapping(false);
    // One column as wide as the pane: long names end in "..." instead of running off the edge.
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::Box);

    // The row carried by the signal is ignored; the selection goes to the playlist's current
    // index.
    connect(model_, &PlaylistModel::entryOpened, this, [this] { SelectCurrent(); });
    connect(model_, &PlaylistModel::rowsReordered, this, [this] {
        // After a sort the selected entry may sit at a distant row, so it is scrolled back into
        // view.
        const int row = SelectedRow();
        if (row >= 0) scrollTo(model_->index(row));
    });
    ApplySkinColors();
    SelectCurrent();
}

PlaylistPane::~PlaylistPane() = default;

void PlaylistPane::ApplySkinColors() {
    const QColor back = QColor::fromRgb(skin_.SecondColor(SkinColor2::PlaylistBack));
    const QColor text = QColor::fromRgb(skin_.SecondColor(SkinColor2::PlaylistText));
    QPalette p = palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Base, back);
        p.setColor(g, QPalette::Window, back);
        p.setColor(g, QPalette::AlternateBase, back);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::WindowText, text);
    }
    // The selected row is the skin's two colours swapped, so it reads on any skin and looks the
    // same whether or not the pane has the focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Highlight, text);
        p.setColor(g, QPalette::HighlightedText, back);
    }
    setPalette(p);
    viewport()->update();
}

int PlaylistPane::SelectedRow() const {
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList{};
    return rows.isEmpty() ? -1 : rows.first().row();
}

void PlaylistPane::SelectRow(int row) {
    // Rows out of range are ignored, so SelectCurrent may pass the -1 of a playlist without a
    // current entry, and the old selection stays.
    if (row < 0 || row >= model_->rowCount()) return;
    const QModelIndex i = model_->index(row);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i);
}

void PlaylistPane::SelectCurrent() { SelectRow(list_.CurrentIndex()); }

// --- row commands

void PlaylistPane::DeleteSelected() {
    // Read before the command, because removing the entry also removes its selection.
    const int row = SelectedRow();
    if (row < 0) return;
    list_.ExecuteCommand(kCmdDelete, row);
    // The row that took the focus (the one that moved up into the gap) becomes the selected one.
    if (SelectedRow() < 0 && currentIndex().isValid()) SelectRow(currentIndex().row());
}

void PlaylistPane::MoveSelectedUp() {
    const int row = SelectedRow();
    // Covers both no selection (-1) and the top row (0), which has nothing above it.
    if (row <= 0) return;
    list_.ExecuteCommand(kCmdUp, row);
    // Moving row 3 up selects row 2, which also scrolls the moved entry into view.
    SelectRow(row - 1);
}

void PlaylistPane::MoveSelectedDown() {
    const int row = SelectedRow();
    if (row < 0 || row >= model_->rowCount() - 1) return;
    list_.ExecuteCommand(kCmdDown, row);
    SelectRow(row + 1);
}

void PlaylistPane::DeleteAll() { list_.ExecuteCommand(kCmdDeleteAll, -1); }

// --- keys

void PlaylistPane::keyPressEvent(QKeyEvent* event) {
    const int n = model_->rowCount();
    const int row = SelectedRow();
    // The keypad flag is masked out, so the arrows and Enter on the numeric keypad count as plain
    // keys.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (event->key() == Qt::Key_Q && event->modifiers() == Qt::ControlModifier) {
        Q_EMIT closeRequested();
    } else if (plain && event->key() == Qt::Key_Down && n > 1 && row >= 0) {
        // Down on the last row wraps to the first; Up on the first row wraps to the last.
        if (row == n - 1) SelectRow(0);
        else {
            // With 10 rows and row 4 selected, row 6 is brought into view before the base class
            // moves to row 5; from row 8 the target is capped at row 9.
            scrollTo(model_->index(std::min(n - 1, row + 2)));   // keep a row of what comes next in view
            QListView::keyPressEvent(event);
        }
    } else if (plain && event->key() == Qt::Key_Up && n > 1 && row >= 0) {
        if (row == 0) SelectRow(n - 1);
        else {
            // From row 5 this shows row 3 before the selection moves to row 4; from row 1 the
            // target stops at 0.
            scrollTo(model_->index(std::max(0, row - 2)));
            QListView::keyPressEvent(event);
        }
    } else if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (row >= 0) list_.PlayEntry(row);
    } else if (plain && event->key() == Qt::Key_Delete) {
        DeleteSelected();
    } else {
        // Also receives the arrows when nothing is selected or the list has a single row, so the
        // base class decides what they do there.
        QListView::keyPressEvent(event);
    }
    // Sent for every key press that gets here, whichever branch handled it.
    Q_EMIT keyActivity();
}

// --- mouse: play, drag, menu

void PlaylistPane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QListView::mouseDoubleClickEvent(event);
        return;
    }
    const QModelIndex i = indexAt(event->position().toPoint());
    // A double-click on the empty area below the last row finds no valid index and plays nothing.
    if (i.isValid()) list_.PlayEntry(i.row());
}

void PlaylistPane::mousePressEvent(QMouseEvent* event) {
    QListView::mousePressEvent(event);   // selects the row pressed on
    // The base class goes first, so the pressed row is already selected when the drag learns of
    // the press.
    if (event->button() == Qt::LeftButton) drag_.Press(event->position().toPoint());
}

void PlaylistPane::mouseMoveEvent(QMouseEvent* event) {
    // When Move returns true the base view does not see the event, so it cannot change the
    // selection during a drag.
    if (!drag_.Move(event->position().toPoint(), event->buttons() & Qt::LeftButton)) QListView::mouseMoveEvent(event);
}

void PlaylistPane::mouseReleaseEvent(QMouseEvent* event) {
    // The drag hears of every button's release, but only the left button ends a running drag;
    // other releases go on to the base view.
    drag_.Release();
    if (drag_.Dragging() && event->button() == Qt::LeftButton) {
        EndDrag();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void PlaylistPane::EndDrag() {
    setState(QAbstractItemView::NoState);   // the view's own release handling was skipped
    drag_.End();
}

void PlaylistPane::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at = event->globalPos();
    // A menu opened from the keyboard has no meaningful pointer position, so it appears at the
    // centre of the selected row, or at the viewport's top left corner when there is no row to
    // show it on.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const int row = SelectedRow();
        const QRect r = row >= 0 ? visualRect(model_->index(row)) : QRect();
        at = viewport()->mapToGlobal(r.isValid() ? r.center() : QPoint(0, 0));
    }
    // The second value tells the receiver whether a row is selected (1) or not (0).
    Q_EMIT contextMenuRequested(at, SelectedRow() >= 0 ? 1 : 0);
    event->accept();
}

}  // namespace tl
