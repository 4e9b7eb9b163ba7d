#pragma once
// The playlist editor's list: several rows may be selected (Ctrl and Shift extend the selection;
// in toggle mode a plain click adds or removes a row), and a row can be dragged to another place.
//
// Dragging: press on a row, then move: the entry follows the pointer one row at a time through the
// playlist's moves, and while the pointer is within one row's height of the top or bottom edge
// (or beyond it) the list scrolls and the entry moves on by a row, again every kBandRepeatMs while
// it stays there. A drag that ends outside any row leaves the entry where it last moved.
//
// Keys: Return asks to play, Delete to delete, Tab to give the focus to the main window; a right
// click, the menu key or a press held still asks for the row menu. What those requests do is the
// editor's.
//
// User-interface thread only. The playlist must outlive the list.
#include <QListView>
#include <QPoint>

#include "shell/window/RowDrag.h"

namespace tl {

class Playlist;

class PlaylistEditorList : public QListView {
    Q_OBJECT
public:
    static constexpr int kHoldMs = RowDrag::kHoldMs;
    static constexpr int kBandRepeatMs = RowDrag::kBandRepeatMs;

    explicit PlaylistEditorList(Playlist& list, QWidget* parent = nullptr);

    // Toggle mode: a plain click adds a row to the selection or takes it out.
    void SetToggleSelection(bool on);
    bool ToggleSelection() const { return selectionMode() == QAbstractItemView::MultiSelection; }
    bool IsDragging() const { return drag_.Dragging(); }
    // The selected rows, in ascending order.
    QList<int> SelectedRows() const;
    // Makes row the only selected row, focused and in view.
    void SelectOnly(int row);
    // Ends a drag where the entry is now (nothing when none runs).
    void EndDrag();

Q_SIGNALS:
    void playRequested();
    void deleteRequested();
    void focusMainRequested();
    void rowMenuRequested(QPoint globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Playlist& list_;
    RowDrag drag_;
};

}  // namespace tl
