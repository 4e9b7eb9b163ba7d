#pragma once
// Pressing on a playlist row in a list view, shared by the playlist pane and the playlist editor.
// A left press held still for kHoldMs asks for the row menu; moved past the start distance it
// drags the entry instead: the entry follows the pointer one row at a time through the
// playlist's own moves; in the band of one row's height at the top or bottom edge (or beyond it)
// the list scrolls and the entry moves on by a row, again every kBandRepeatMs while it stays there.
//
// User-interface thread only. The view and the playlist must outlive this object.
#include <QPoint>
#include <QTimer>
#include <functional>

class QListView;

namespace tl {

class Playlist;

class RowDrag {
public:
    static constexpr int kHoldMs = 700;
    static constexpr int kBandRepeatMs = 100;

    // begun: a drag has taken the entry of this row (before it first follows the pointer).
    // held: a press was held still; where, in global coordinates.
    RowDrag(QListView& view, Playlist& list, std::function<void(int row)> begun,
            std::function<void(QPoint globalPos)> held);

    // The dragged entry's row; -1 when no drag runs.
    int Row() const { return row_; }
    bool Dragging() const { return row_ >= 0; }

    // A left press, in viewport coordinates (after the view has selected the row).
    void Press(QPoint pos);
    // A pointer move, in viewport coordinates. True when it belongs to the press or the drag and
    // the view must not see it: short of a drag it would sweep a selection.
    bool Move(QPoint pos, bool leftButtonDown);
    // Any button's release: the press is over (a running drag goes on until End).
    void Release();
    // Stops the band and shows the entry where it is now.
    void End();

private:
    // The pointer during a drag.
    void MoveTo(QPoint pos);
    int RowHeight() const;
    // Scroll a row and move the entry a row (-1 up, +1 down).
    void BandStep(int direction);

    QListView& view_;
    Playlist& list_;
    std::function<void(int)> begun_;
    std::function<void(QPoint)> held_;
    QPoint pressPos_;
    int pressRow_ = -1;       // row a left press landed on, until the press ends or a drag starts
    int row_ = -1;
    int bandDirection_ = 0;   // -1 top band, +1 bottom band, 0 none
    QTimer holdTimer_;
    QTimer bandTimer_;
};

}  // namespace tl
