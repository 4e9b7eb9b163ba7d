#pragma once
// Moving a playlist entry by dragging its row in a list view, shared by the playlist pane and the
// playlist editor: the entry follows the pointer one row at a time through the playlist's own
// moves; in the band of one row's height at the top or bottom edge (or beyond it) the list
// scrolls and the entry moves on by a row, again every kBandRepeatMs while it stays there.
//
// User-interface thread only. The view and the playlist must outlive this object.
#include <QPoint>
#include <QTimer>

class QListView;

namespace tl {

class Playlist;

class RowDrag {
public:
    static constexpr int kBandRepeatMs = 100;

    RowDrag(QListView& view, Playlist& list);

    // The dragged entry's row; -1 when no drag runs.
    int Row() const { return row_; }
    void Begin(int row) { row_ = row; }
    // The pointer, in viewport coordinates.
    void MoveTo(QPoint pos);
    // Stops the band and shows the entry where it is now.
    void End();

private:
    int RowHeight() const;
    // Scroll a row and move the entry a row (-1 up, +1 down).
    void BandStep(int direction);

    QListView& view_;
    Playlist& list_;
    int row_ = -1;
    int bandDirection_ = 0;   // -1 top band, +1 bottom band, 0 none
    QTimer bandTimer_;
};

}  // namespace tl
