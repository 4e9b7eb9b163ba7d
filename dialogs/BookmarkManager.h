#pragma once
// The bookmark manager (dialog 184, "Bookmark"): the eight slots as rows "No." and "Title", and
// "Set...", "Up", "Down", "Clear" on the selected slot, as buttons and as the list's context menu.
// "Set..." asks the file chooser for one file; "Up" and "Down" swap the slot with its neighbour
// and the selection follows it. Changes go to the bookmarks at once (they are saved with the
// settings); OK or closing ends the dialog.
//
// User-interface thread only.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/FileChooser.h"

class QTreeWidget;

namespace tl {

class Bookmarks;

class BookmarkManager : public QDialog {
    Q_OBJECT
public:
    // How a file is chosen: tl::ChooseFiles, or a test's own.
    using Chooser = std::function<int(ChooserState&, QWidget*)>;

    // extensions, extraExtensions: the types "Set..." offers (the player's formats and playlists,
    // then the plug-ins').
    BookmarkManager(Bookmarks& marks, std::vector<std::u16string> extensions,
                    std::vector<std::u16string> extraExtensions, Chooser choose, QWidget* parent = nullptr);

    QTreeWidget* List() const { return list_; }
    // The selected slot, or -1.
    int SelectedSlot() const;
    void SelectSlot(int slot);

    // The four commands on the selected slot.
    void SetSelected();
    void MoveUp();
    void MoveDown();
    void ClearSelected();

private:
    void Fill();
    void Swap(int a, int b);

    Bookmarks& marks_;
    std::vector<std::u16string> extensions_;
    std::vector<std::u16string> extraExtensions_;
    Chooser choose_;
    QTreeWidget* list_;
};

}  // namespace tl
