#pragma once
// The playlist as a Qt list model: row i is entry i, its text the entry's EntryText. The model
// keeps a copy of the row texts and follows the playlist through PlaylistListener calls, each of
// which comes after the change; it turns them into the begin/end signals views expect, so a
// selection follows its entry through moves. The current entry's row is shown in bold.
//
// A sort cannot be followed row by row: before it the playlist asks RowState for each row's
// selection and focus, keeps them with the entries, and afterwards the model puts them back
// into the selection model it was given.
//
// User-interface thread only. With several listeners on the playlist, a fan-out hands each call
// on to this model (RowState included).
#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <cstdint>

#include "playlist/PlaylistPorts.h"

class QItemSelectionModel;

namespace tl {

class Playlist;

class PlaylistModel : public QAbstractListModel, public PlaylistListener {
    Q_OBJECT
public:
    // Bits of RowState, kept by the playlist across a sort.
    static constexpr uint32_t kRowFocused = 0x1;
    static constexpr uint32_t kRowSelected = 0x2;

    // Reads the rows the playlist has now; the caller attaches the model as (one of) its listeners.
    explicit PlaylistModel(Playlist& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row of the current entry as the model last heard it; -1 when none.
    int CurrentRow() const { return current_; }
    // Where the view keeps its selection; the sort's selection goes back into it.
    void SetSelectionModel(QItemSelectionModel* selection) { selection_ = selection; }
    // Reads every row again (the playlist changed while the model was not listening).
    void Reload();

    // PlaylistListener
    void OnRowAdded(int32_t index) override;
    void OnRowRemoved(int32_t index) override;
    void OnRowsSwapped(int32_t a, int32_t b) override;
    void OnRowsCleared() override;
    void OnRowsReordered() override;
    void OnRowTextChanged(int32_t index) override;
    void OnCurrentChanged(int32_t index) override;
    void OnEntryOpened(int32_t index, bool ok) override;
    uint32_t RowState(int32_t index) override;

Q_SIGNALS:
    // An entry was opened (a track change): its row should become the selected one.
    void entryOpened(int row);
    // The rows were sorted; the selection is back on the entries it was on.
    void rowsReordered();

private:
    bool Valid(int32_t row) const { return row >= 0 && row < rows_.size(); }
    void RowChanged(int32_t row, const QList<int>& roles);
    void RestoreSelection();

    Playlist& list_;
    QStringList rows_;
    int current_ = -1;
    QPointer<QItemSelectionModel> selection_;
};

}  // namespace tl
