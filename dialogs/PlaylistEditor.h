#pragma once
// The playlist editor ("Modify Playlist..."): a modeless dialog over the main window with every
// entry of the playlist as a row, several of which may be selected, and a tool row to add files,
// move the selected rows up or down, delete them, save the playlist, sort it, play the first
// selected row, and switch the list to toggle selection (a plain click adds or removes a row).
//
// It is a view like the pane: every change goes through the playlist's operations, and its rows
// follow every change of the playlist, whoever made it, while it is open (its model is one of the
// listeners of the fan-out then). It is made once and reused; closing hides it, turns toggle
// selection off and stops listening; opening it again reads the rows afresh and selects the
// current entry.
//
// Moves act on every selected row by one place, and do nothing when the first (up) or the last
// (down) row is among them; the rows stay selected. Delete removes every selected entry, from
// the bottom up, then selects the row that moved into the topmost gap.
//
// User-interface thread only. The playlist and the fan-out must outlive the editor.
#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QToolBar;

namespace tl {

class CommandDialogs;
class Playlist;
class PlaylistEditorList;
class PlaylistEditorModel;
class PlaylistListenerFanout;
class PlayerBridge;

class PlaylistEditor : public QDialog {
    Q_OBJECT
public:
    // The toggle-selection button's command.
    static constexpr int kCmdMultiSelect = 32807;

    // The main window's "Add File..." and "Save Playlist..." dialogs, run over the editor (their
    // owner).
    struct Actions {
        std::function<void(QWidget* owner)> addFiles;
        std::function<void(QWidget* owner)> savePlaylist;
    };

    PlaylistEditor(Playlist& list, PlaylistListenerFanout& listeners, Actions actions, QWidget* owner = nullptr);
    ~PlaylistEditor() override;

    // Shows the editor with fresh rows and the current entry selected; when it is open already,
    // only brings it to the front.
    void Open();

    // The editor's commands (the tool row's and the row menu's); false for ids it does not take.
    bool RunCommand(int id);
    void MoveSelectedUp();
    void MoveSelectedDown();
    void DeleteSelected();
    void AddFiles();
    void SavePlaylist();
    // kind: kSortByFileName or kSortByFilePath.
    void Sort(int kind);
    // Plays the first selected row and closes the editor; nothing without a selection.
    void PlaySelected();
    void SetMultiSelect(bool on);
    bool MultiSelect() const;

    PlaylistEditorList* List() const { return list_; }
    PlaylistEditorModel& Model() const { return *model_; }
    QToolBar* Tools() const { return tools_; }
    QPushButton* CloseButton() const { return close_; }
    // The tool row's action for a command id (the sort commands sit in the "Sort" button's menu);
    // null for others.
    QAction* Action(int id) const;
    // The row menu for the present selection ("Sel0" for one row, "Sel1" for several); null
    // without a selection.
    std::unique_ptr<QMenu> MakeRowMenu();

    void done(int result) override;

private:
    QAction* AddTool(const QString& text, int id);
    void ShowRowMenu(QPoint globalPos);
    // After a track change: the current row is selected when nothing else is.
    void FollowOpenedEntry(int row);
    void FocusMainWindow();
    void StopListening();

    Playlist& playlist_;
    PlaylistListenerFanout& listeners_;
    Actions actions_;
    PlaylistEditorModel* model_;   // child of this dialog
    PlaylistEditorList* list_;
    QToolBar* tools_;
    QPushButton* close_;
    QList<QAction*> commandActions_;   // every action with its command id as data
    bool listening_ = false;
    bool acting_ = false;   // one of the editor's own commands runs
};

// "Modify Playlist...": the one editor of the window `owner` (made on first use, a child of it),
// opened or brought to the front. Its add and save go through the window's dialogs.
PlaylistEditor& ShowPlaylistEditor(PlayerBridge& bridge, CommandDialogs& dialogs, QWidget* owner);

}  // namespace tl
