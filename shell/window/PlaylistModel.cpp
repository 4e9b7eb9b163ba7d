/*
 * Mirrors the playlist into rows_ and current_, so that painting reads the copy and goes back to
 * the playlist only for tooltips. The constructor fills the copy with Reload, and from then on the
 * listener calls patch it. Added, removed and cleared rows change it between Qt's begin and end
 * calls, which views need to keep their indexes right. A sort replaces every text, and the
 * selection is then rebuilt from the bits RowState handed out before it.
 */
#include "shell/window/PlaylistModel.h"

#include <QFont>
#include <QItemSelectionModel>

#include "platform/Text.h"
#include "playlist/Playlist.h"

namespace tl {

PlaylistModel::PlaylistModel(Playlist& list, QObject* parent) : QAbstractListModel(parent), list_(list) {
    Reload();
}

// A reset makes attached views drop their selection and current index, so the row-by-row handlers
// use it only when their copy no longer fits the playlist.
void PlaylistModel::Reload() {
    beginResetModel();
    rows_.clear();
    rows_.reserve(list_.Count());
    for (int32_t i = 0; i < list_.Count(); ++i) rows_.push_back(QString::fromStdU16String(list_.EntryText(i)));
    current_ = list_.CurrentIndex();
    endResetModel();
}

int PlaylistModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !Valid(index.row())) return {};
    switch (role) {
    case Qt::DisplayRole:
        return rows_[index.row()];
    case Qt::FontRole:
        if (index.row() == current_) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        // The path is read live from the playlist, which may give no entry for the row; the
        // tooltip is then empty.
        if (const PlaylistEntry* e = list_.Entry(index.row())) return QString::fromStdU16String(DisplayText(e->path));
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags PlaylistModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void PlaylistModel::RowChanged(int32_t row, const QList<int>& roles) {
    if (!Valid(row)) return;
    const QModelIndex i = index(row);
    Q_EMIT dataChanged(i, i, roles);
}

void PlaylistModel::OnRowAdded(int32_t row) {
    // A row equal to the size is valid and means an append: with 3 rows, row 3 goes to the end and
    // row 4 forces a reload.
    if (row < 0 || row > rows_.size()) {
        Reload();
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    rows_.insert(row, QString::fromStdU16String(list_.EntryText(row)));
    endInsertRows();
}

void PlaylistModel::OnRowRemoved(int32_t row) {
    if (!Valid(row)) return;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.removeAt(row);
    // With current_ at 5, removing row 2 makes it 4, while removing row 5 leaves no bold row until
    // OnCurrentChanged names one.
    if (current_ == row) current_ = -1;
    else if (current_ > row) --current_;
    endRemoveRows();
}

void PlaylistModel::OnRowsSwapped(int32_t a, int32_t b) {
    if (!Valid(a) || !Valid(b) || a == b) return;
    const int lo = std::min(a, b), hi = std::max(a, b);
    if (hi == lo + 1) {
        // A move of the lower row above the upper one: selections travel with their entries.
        beginMoveRows(QModelIndex(), hi, hi, QModelIndex(), lo);
        rows_.swapItemsAt(lo, hi);
        endMoveRows();
    } else {
        // Rows further apart only exchange texts, so a selection stays on its row number here.
        rows_.swapItemsAt(lo, hi);
        RowChanged(lo, {Qt::DisplayRole});
        RowChanged(hi, {Qt::DisplayRole});
    }
}

void PlaylistModel::OnRowsCleared() {
    beginResetModel();
    rows_.clear();
    current_ = -1;
    endResetModel();
}

void PlaylistModel::OnRowsReordered() {
    if (list_.Count() != rows_.size()) {
        Reload();
        return;
    }
    Q_EMIT layoutAboutToBeChanged();
    for (int32_t i = 0; i < list_.Count(); ++i) rows_[i] = QString::fromStdU16String(list_.EntryText(i));
    current_ = list_.CurrentIndex();
    Q_EMIT layoutChanged();
    // The selection must be back before rowsReordered goes out, because the pane answers that
    // signal by scrolling to the selected row.
    RestoreSelection();
    Q_EMIT rowsReordered();
}

void PlaylistModel::RestoreSelection() {
    if (!selection_ || selection_->model() != this) return;
    QItemSelection selected;
    QModelIndex focus;
    for (int32_t i = 0; i < list_.Count(); ++i) {
        const uint32_t state = list_.Entry(i)->sortState;
        if (state & kRowSelected) selected.select(index(i), index(i));
        if ((state & kRowFocused) && !focus.isValid()) focus = index(i);
    }
    // NoUpdate moves the focus without touching the selection, which the next call replaces as a
    // whole. Without a focused entry the index is invalid and the current index is cleared.
    selection_->setCurrentIndex(focus, QItemSelectionModel::NoUpdate);
    selection_->select(selected, QItemSelectionModel::ClearAndSelect);
}

void PlaylistModel::OnRowTextChanged(int32_t row) {
    if (!Valid(row)) return;
    const QString text = QString::fromStdU16String(list_.EntryText(row));
    if (text == rows_[row]) return;
    rows_[row] = text;
    RowChanged(row, {Qt::DisplayRole});
}

void PlaylistModel::OnCurrentChanged(int32_t row) {
    const int old = current_;
    // Stored before the signals, since data() compares against current_ when a view asks for the
    // font again. An old or new row of -1 is dropped by RowChanged.
    current_ = row;
    if (old != row) RowChanged(old, {Qt::FontRole});
    RowChanged(row, {Qt::FontRole});
}

void PlaylistModel::OnEntryOpened(int32_t row, bool /*ok*/) {
    if (Valid(row)) Q_EMIT entryOpened(row);
}

uint32_t PlaylistModel::RowState(int32_t row) {
    // A selection model that is gone or serves another model says nothing about these rows, so the
    // answer is 0; a row both selected and focused gives 3.
    if (!selection_ || selection_->model() != this || !Valid(row)) return 0;
    const QModelIndex i = index(row);
    uint32_t bits = 0;
    if (selection_->isSelected(i)) bits |= kRowSelected;
    if (selection_->currentIndex() == i) bits |= kRowFocused;
    return bits;
}

}  // namespace tl
