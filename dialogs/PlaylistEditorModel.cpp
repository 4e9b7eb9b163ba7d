/*
 * Adds a row icon to the base model and carries a multiple selection through a sort. Before the
 * sort, RowState is asked for each row and notes the selected and focused entries by address;
 * afterwards OnRowsReordered looks those addresses up at their new rows and rebuilds the
 * selection. The two calls share the remembered entries, which are cleared once used.
 */
#include "dialogs/PlaylistEditorModel.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "playlist/Playlist.h"

namespace tl {

namespace {

constexpr int kIconSize = 16;

// Drawn at twice the size so they stay sharp on a scaled screen.
QPixmap Canvas() {
    // 32 by 32 pixels at a ratio of 2, so the drawing code below works in coordinates from 0 to
    // 16.
    QPixmap p(kIconSize * 2, kIconSize * 2);
    p.setDevicePixelRatio(2.0);
    p.fill(Qt::transparent);
    return p;
}

// A note: the row of an entry.
QIcon EntryIcon() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x60, 0x68, 0x78);
    g.setPen(QPen(ink, 1.5));
    g.drawLine(QPointF(10.5, 3), QPointF(10.5, 11.5));
    g.drawLine(QPointF(10.5, 3), QPointF(13.5, 5));
    g.setPen(Qt::NoPen);
    g.setBrush(ink);
    g.drawEllipse(QPointF(8, 12), 3.2, 2.4);
    return QIcon(p);
}

// A play mark: the row of the current entry.
QIcon CurrentIcon() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(4, 2.5);
    triangle.lineTo(13.5, 8);
    triangle.lineTo(4, 13.5);
    triangle.closeSubpath();
    g.setPen(QPen(QColor(0x10, 0x60, 0x20), 1));
    g.setBrush(QColor(0x30, 0xb0, 0x40));
    g.drawPath(triangle);
    return QIcon(p);
}

}  // namespace

PlaylistEditorModel::PlaylistEditorModel(Playlist& list, QObject* parent)
    : PlaylistModel(list, parent), list_(list), entryIcon_(EntryIcon()), currentIcon_(CurrentIcon()) {}

QVariant PlaylistEditorModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::DecorationRole && index.isValid() && index.row() < rowCount())
        return index.row() == CurrentRow() ? currentIcon_ : entryIcon_;
    return PlaylistModel::data(index, role);
}

void PlaylistEditorModel::OnCurrentChanged(int32_t row) {
    // Read before the base class handles the change, since both the row losing the mark and the
    // one gaining it need repainting. A change from 2 to 5 repaints those two; a row of -1 is
    // skipped.
    const int old = CurrentRow();
    PlaylistModel::OnCurrentChanged(row);
    for (int r : {old, int(row)})
        if (r >= 0 && r < rowCount()) Q_EMIT dataChanged(index(r), index(r), {Qt::DecorationRole});
}

uint32_t PlaylistEditorModel::RowState(int32_t row) {
    // The playlist asks from row 0 up, once per sort.
    if (row == 0) {
        selectedBeforeSort_.clear();
        focusedBeforeSort_ = nullptr;
    }
    // The selection may be gone, or belong to another model whose rows mean nothing here.
    if (!editorSelection_ || editorSelection_->model() != this || row < 0 || row >= rowCount()) return 0;
    const QModelIndex i = index(row);
    const PlaylistEntry* e = list_.Entry(row);
    if (editorSelection_->isSelected(i)) selectedBeforeSort_.insert(e);
    if (editorSelection_->currentIndex() == i) focusedBeforeSort_ = e;
    return 0;
}

void PlaylistEditorModel::OnRowsReordered() {
    PlaylistModel::OnRowsReordered();
    if (!editorSelection_ || editorSelection_->model() != this) return;
    QItemSelection selected;
    QModelIndex focus;
    // An entry selected at row 4 and sorted to row 1 is found here at i = 1, so index 1 is
    // selected.
    for (int32_t i = 0; i < list_.Count() && i < rowCount(); ++i) {
        const PlaylistEntry* e = list_.Entry(i);
        if (selectedBeforeSort_.contains(e))
            selected.select(index(i), index(i));
        if (e == focusedBeforeSort_) focus = index(i);
    }
    selectedBeforeSort_.clear();
    focusedBeforeSort_ = nullptr;
    // NoUpdate moves only the focus; the next call replaces the whole selection.
    editorSelection_->setCurrentIndex(focus, QItemSelectionModel::NoUpdate);
    editorSelection_->select(selected, QItemSelectionModel::ClearAndSelect);
    Q_EMIT editorSelectionRestored();
}

}  // namespace tl
