#include "shell/window/RowDrag.h"

#include <QListView>
#include <QScrollBar>

#include "playlist/Playlist.h"

namespace tl {

RowDrag::RowDrag(QListView& view, Playlist& list) : view_(view), list_(list) {
    bandTimer_.setInterval(kBandRepeatMs);
    QObject::connect(&bandTimer_, &QTimer::timeout, &view, [this] {
        if (row_ >= 0 && bandDirection_ != 0) BandStep(bandDirection_);
        else bandTimer_.stop();
    });
}

int RowDrag::RowHeight() const {
    const int h = view_.model() && view_.model()->rowCount() > 0 ? view_.sizeHintForRow(0) : -1;
    return h > 0 ? h : view_.fontMetrics().height();
}

void RowDrag::MoveTo(QPoint pos) {
    if (row_ < 0) return;
    const int r = RowHeight();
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
