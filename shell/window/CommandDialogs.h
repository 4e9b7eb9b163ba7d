#pragma once
// The commands that go through a dialog: "Open File..." and "Add File..." (the file chooser),
// "Open URL...", "Save Playlist...", the bookmark manager, the effects and options sheets, the
// lyrics editor, the sleep timer, About and the playlist editor.
//
// User-interface thread only. The bridge must outlive this object.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "dialogs/FileChooser.h"

class QWidget;

namespace tl {

class PlayerBridge;

class CommandDialogs : public QObject {
    Q_OBJECT
public:
    using Chooser = std::function<int(ChooserState&, QWidget*)>;

    CommandDialogs(PlayerBridge& bridge, QWidget* owner);

    // Runs id when it is one of these commands; true when it was (whatever the user chose).
    bool Run(int id, int selectedRow);

    // The file chooser the commands use: tl::ChooseFiles unless a test sets its own.
    void SetChooser(Chooser choose) { choose_ = std::move(choose); }
    // Asks for the name to save the playlist under (empty: cancelled): a save dialog unless a test
    // sets its own.
    using SaveName = std::function<QString(QWidget*)>;
    void SetSaveName(SaveName ask) { saveName_ = std::move(ask); }
    // The view whose repainting waits while chosen files are added.
    void SetPlaylistView(QWidget* view) { view_ = view; }

    // replace: "Open File..." (the playlist is replaced and plays); else "Add File...". The dialog
    // runs over `over` when one is given (the playlist editor), else over the window.
    void OpenFiles(bool replace, QWidget* over = nullptr);
    void OpenUrl();
    void SavePlaylist(QWidget* over = nullptr);
    void ManageBookmarks();

private:
    // The types the chooser lists: the engine's formats, then the playlist files.
    std::vector<std::u16string> ChooserExtensions() const;

    PlayerBridge& bridge_;
    QWidget* owner_;
    QPointer<QWidget> view_;
    Chooser choose_;
    SaveName saveName_;
};

}  // namespace tl
