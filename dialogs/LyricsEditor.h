#pragma once
// The "Lyrics Editor" dialog: re-times the loaded lyrics while the track plays. Every cue is a
// row with its time tag and its line; a tap, a double tap or Enter on a row, or the toolbar's
// "Mark", stamps the selected row with the play position. The toolbar also saves and drives the
// track (play, pause or resume, stop, back and on by 5 s).
//
// Stamps stay in the rows (lyrics/LyricsEditing) until "Save" writes the lyrics file and hands
// the times to the document, sorted; closing without saving drops them. After a save the
// lyrics are loaded again when their track is the current entry, and the rows are filled anew.
//
// Modal; user-interface thread only. The bridge must outlive the dialog.
#include <QDialog>
#include <functional>
#include <string>

#include "lyrics/LyricsEditing.h"

class QAction;
class QTreeWidget;

namespace tl {

class PlayerBridge;

// The editor's commands (its toolbar, in this order).
enum LyricsEditorCommand : int {
    kEditorSave = 40169,
    kEditorPlay = 40162,
    kEditorPause = 40163,
    kEditorStop = 40164,
    kEditorRewind = 40165,
    kEditorForward = 40166,
    kEditorMark = 40167,
};

class LyricsEditor : public QDialog {
    Q_OBJECT
public:
    // trackPath: the track whose lyrics the document holds; lyricsPath: the file a save writes.
    LyricsEditor(PlayerBridge& bridge, std::u16string trackPath, std::u16string lyricsPath,
                 QWidget* parent = nullptr);

    QTreeWidget* List() const { return list_; }
    // The toolbar's action of a command, or null.
    QAction* Action(int command) const;
    const LyricsEditing& Editing() const { return editing_; }
    const std::u16string& LyricsPath() const { return lyricsPath_; }

    int SelectedRow() const;
    void SelectRow(int row);

    // A failed save is told through here (a message box unless a test takes it).
    using MessageHook = std::function<void(const QString& text)>;
    void SetMessageHook(MessageHook hook) { messageHook_ = std::move(hook); }

    void RunCommand(int command);
    void MarkSelected();
    void Save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillList();
    void ShowRowTime(int row);
    void FitColumns();

    PlayerBridge& bridge_;
    std::u16string trackPath_;
    std::u16string lyricsPath_;
    LyricsEditing editing_;
    QTreeWidget* list_;
    std::vector<QAction*> actions_;
    MessageHook messageHook_;
};

// "Lyrics Editor...": the editor on the lyrics the document holds, writing the lyrics file of
// their track. Does nothing while no lyrics are loaded.
void RunLyricsEditor(PlayerBridge& bridge, QWidget* owner);

}  // namespace tl
