#include "dialogs/PlaylistEditorList.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "playlist/Playlist.h"

namespace tl {

PlaylistEditorList::PlaylistEditorList(Playlist& list, QWidget* parent)
    : QListView(parent),
      list_(list),
      // The dragged row is selected (a toggle press may just have taken it out); the other selected
      // rows stay selected and travel with their entries as the dragged one passes them.
      drag_(
          *this, list,
          [this](int row) { selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::Select); },
          [this](QPoint globalPos) { Q_EMIT rowMenuRequested(globalPos); }) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAutoScroll(false);   // the drag scrolls by its own bands
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void PlaylistEditorList::SetToggleSelection(bool on) {
    setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::ExtendedSelection);
}

QList<int> PlaylistEditorList::SelectedRows() const {
    QList<int> rows;
    if (!selectionModel()) return rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PlaylistEditorList::SelectOnly(int row) {
    if (!model() || row < 0 || row >= model()->rowCount()) return;
    const QModelIndex i = model()->index(row, 0);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i);
}

// --- keys

void PlaylistEditorList::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT playRequested();
    } else if (plain && event->key() == Qt::Key_Delete) {
        Q_EMIT deleteRequested();
    } else {
        // Ctrl+A selects every row, the arrows move the focus: the view's own keys.
        QListView::keyPressEvent(event);
    }
}

bool PlaylistEditorList::focusNextPrevChild(bool next) {
    if (!next) return QListView::focusNextPrevChild(next);
    Q_EMIT focusMainRequested();
    return true;
}

// --- mouse: play, drag, menu

void PlaylistEditorList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !indexAt(event->position().toPoint()).isValid()) {
        QListView::mouseDoubleClickEvent(event);
        return;
    }
    SelectOnly(indexAt(event->position().toPoint()).row());
    Q_EMIT playRequested();
}

void PlaylistEditorList::mousePressEvent(QMouseEvent* event) {
    QListView::mousePressEvent(event);   // selects (or in toggle mode toggles) the row pressed on
    if (event->button() == Qt::LeftButton) drag_.Press(event->position().toPoint());
}

void PlaylistEditorList::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_.Move(event->position().toPoint(), event->buttons() & Qt::LeftButton)) QListView::mouseMoveEvent(event);
}

void PlaylistEditorList::mouseReleaseEvent(QMouseEvent* event) {
    drag_.Release();
    if (drag_.Dragging() && event->button() == Qt::LeftButton) {
        EndDrag();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void PlaylistEditorList::EndDrag() {
    if (!drag_.Dragging()) return;
    setState(QAbstractItemView::NoState);   // the view's own release handling was skipped
    drag_.End();
}

void PlaylistEditorList::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QRect r = currentIndex().isValid() ? visualRect(currentIndex()) : QRect();
        at = viewport()->mapToGlobal(r.isValid() ? r.center() : QPoint(0, 0));
    }
    Q_EMIT rowMenuRequested(at);
    event->accept();
}

}  // namespace tl
