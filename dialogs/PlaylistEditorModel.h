#pragma once
// The playlist editor's rows: the pane's model with an icon per row (one for the current entry,
// one for the others) and a selection of several rows that stays on its entries through a sort.
//
// The pane keeps its selection across a sort through the bits RowState answers; those bits of
// every view are merged into one word per entry, so this model answers none and remembers its
// selected entries itself (the entries keep their addresses while the list is reordered).
//
// User-interface thread only.
#include <QIcon>
#include <QPointer>
#include <unordered_set>

#include "shell/window/PlaylistModel.h"

class QItemSelectionModel;

namespace tl {

struct PlaylistEntry;

class PlaylistEditorModel : public PlaylistModel {
    Q_OBJECT
public:
    explicit PlaylistEditorModel(Playlist& list, QObject* parent = nullptr);

    // The editor's selection, kept across sorts (not the pane's: that one goes through RowState).
    void SetEditorSelection(QItemSelectionModel* selection) { editorSelection_ = selection; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // PlaylistListener
    void OnRowsReordered() override;
    void OnCurrentChanged(int32_t index) override;
    uint32_t RowState(int32_t index) override;

Q_SIGNALS:
    // After a sort, once the editor's selection is back on its entries.
    void editorSelectionRestored();

private:
    Playlist& list_;
    QPointer<QItemSelectionModel> editorSelection_;
    QIcon entryIcon_;
    QIcon currentIcon_;
    // Asked row by row just before a sort: what was selected and focused, by entry.
    std::unordered_set<const PlaylistEntry*> selectedBeforeSort_;
    const PlaylistEntry* focusedBeforeSort_ = nullptr;
};

}  // namespace tl
