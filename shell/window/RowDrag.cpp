/*
 * Turns a press and pointer moves in a list view into either a menu request or a drag of one
 * entry. Press remembers the row and starts the hold timer; whichever comes first, the timer or a
 * move past the start distance, clears pressRow_ and so shuts out the other. During a drag row_ is
 * the entry's place, changed after each move the playlist accepts. Release ends the press but not
 * the drag, which runs until End.
 */
#include "shell/window/RowDrag.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <utility>

#include "playlist/Playlist.h"

namespace tl {

RowDrag::RowDrag(QListView& view, Playlist& list, std::function<void(int row)> begun,
                 std::function<void(QPoint globalPos)> held)
    : view_(view), list_(list), begun_(std::move(begun)), held_(std::move(held)) {
    holdTimer_.setSingleShot(true);
    holdTimer_.setInterval(kHoldMs);
    QObject::connect(&holdTimer_, &QTimer::timeout, &view, [this] {
        if (pressRow_ < 0 || Dragging()) return;
        pressRow_ = -1;   // the press became a menu request, not a drag
        held_(view_.viewport()->mapToGlobal(pressPos_));
    });
    bandTimer_.setInterval(kBandRepeatMs);
    QObject::connect(&bandTimer_, &QTimer::timeout, &view, [this] {
        if (row_ >= 0 && bandDirection_ != 0) BandStep(bandDirection_);
        else bandTimer_.stop();
    });
}

int RowDrag::RowHeight() const {
    // An empty list has no row to measure, so the font height stands in and the edge bands keep a
    // height.
    const int h = view_.model() && view_.model()->rowCount() > 0 ? view_.sizeHintForRow(0) : -1;
    return h > 0 ? h : view_.fontMetrics().height();
}

void RowDrag::Press(QPoint pos) {
    pressPos_ = pos;
    const QModelIndex i = view_.indexAt(pos);
    pressRow_ = i.isValid() ? i.row() : -1;
    if (pressRow_ >= 0) holdTimer_.start();
}

bool RowDrag::Move(QPoint pos, bool leftButtonDown) {
    if (Dragging()) {
        MoveTo(pos);
        return true;
    }
    if (!leftButtonDown) return false;
    if (pressRow_ < 0 || (pos - pressPos_).manhattanLength() < QApplication::startDragDistance()) return true;
    holdTimer_.stop();
    row_ = pressRow_;
    pressRow_ = -1;
    // row_ is set already, so begun_ sees Dragging() true.
    begun_(row_);
    MoveTo(pos);
    return true;
}

void RowDrag::Release() {
    holdTimer_.stop();
    pressRow_ = -1;
}

void RowDrag::MoveTo(QPoint pos) {
    if (row_ < 0) return;
    const int r = RowHeight();
    // With 20-pixel rows in a 200-pixel viewport, y below 20 gives -1, y above 180 gives 1, and 20
    // to 180 gives 0.
    const int direction = pos.y() < r ? -1 : pos.y() > view_.viewport()->height() - r ? 1 : 0;
    if (direction != 0) {
        BandStep(direction);
        bandDirection_ = direction;
        if (!bandTimer_.isActive()) bandTimer_.start();
        return;
    }
    bandDirection_ = 0;
    bandTimer_.stop();
    const QModelIndex under = view_.indexAt(pos);
    if (!under.isValid()) return;
    // From row 2 to target 5 the entry moves down at 2, 3 and 4; a refused move ends the loop with
    // row_ at the row reached.
    const int target = under.row();
    while (row_ < target && list_.MoveEntryDown(row_)) ++row_;
    while (row_ > target && list_.MoveEntryUp(row_)) --row_;
}

void RowDrag::BandStep(int direction) {
    QScrollBar* bar = view_.verticalScrollBar();
    bar->setValue(bar->value() + direction * RowHeight());
    if (direction < 0 && row_ > 0 && list_.MoveEntryUp(row_)) --row_;
    if (direction > 0 && row_ < list_.Count() - 1 && list_.MoveEntryDown(row_)) ++row_;
}

void RowDrag::End() {
    bandDirection_ = 0;
    bandTimer_.stop();
    if (view_.model() && row_ >= 0 && row_ < view_.model()->rowCount()) view_.scrollTo(view_.model()->index(row_, 0));
    row_ = -1;
}

}  // namespace tl
