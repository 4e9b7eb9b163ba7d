#pragma once
// The playlist pane of the main window: one row per entry in playlist order, the current entry's
// row selected after every track change. Every change goes through the playlist's operations;
// the pane only shows them (through its PlaylistModel) and keeps the selection, which lives in
// Qt's selection model.
//
// Gestures and keys: double click or Return plays the row; Up on the first row selects the last
// and Down on the last the first; Delete deletes the selected entry; Ctrl+Q asks the window to
// close; press, then move: the entry follows the pointer one row at a time, and while the pointer
// is in the band of one row's height at the top or bottom edge (or beyond it) the list scrolls and
// the entry moves on by a row, again every kBandRepeatMs while it stays there; a right click,
// the menu key or a press held still asks for the row menu.
//
// User-interface thread only. The playlist and the skin must outlive the pane.
#include <QListView>
#include <QPoint>

#include "shell/window/RowDrag.h"

class QKeyEvent;
class QMouseEvent;

namespace tl {

class Playlist;
class PlaylistModel;
class SkinDefinition;

class PlaylistPane : public QListView {
    Q_OBJECT
public:
    static constexpr int kHoldMs = RowDrag::kHoldMs;   // press held still this long: the row menu
    static constexpr int kBandRepeatMs = RowDrag::kBandRepeatMs;  // a drag resting in an edge band moves on this often

    PlaylistPane(Playlist& list, const SkinDefinition& skin, QWidget* parent = nullptr);
    ~PlaylistPane() override;

    // The model to add to the playlist's listeners.
    PlaylistModel& Model() { return *model_; }
    // Back and text colours from the skin's playlist colours (again after every skin change).
    void ApplySkinColors();
    // Selects the current entry's row, makes it the focused row and scrolls it into view.
    void SelectCurrent();
    // The selected row, or -1.
    int SelectedRow() const;
    bool IsDragging() const { return drag_.Dragging(); }

public Q_SLOTS:
    // The row commands, on the selected row, through the playlist's operations.
    void DeleteSelected();
    void MoveSelectedUp();
    void MoveSelectedDown();
    void DeleteAll();

Q_SIGNALS:
    // A right click, the menu key or a press held on the pane: where, and how many rows are
    // selected (the row menu is shown when there is at least one).
    void contextMenuRequested(QPoint globalPos, int selectedCount);
    // Ctrl+Q in the pane.
    void closeRequested();
    // Any key in the pane (the window wakes the display on it).
    void keyActivity();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void SelectRow(int row);
    void EndDrag();

    Playlist& list_;
    const SkinDefinition& skin_;
    PlaylistModel* model_;       // child of this pane
    RowDrag drag_;
};

}  // namespace tl
