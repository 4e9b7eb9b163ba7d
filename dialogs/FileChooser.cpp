/*
 * Runs the chooser dialog modally and turns its outcome into a ChooserResult. One static string
 * links successive runs: the dialog stores each selected folder in it and reads it back when it
 * opens without an initial folder.
 */
#include "dialogs/FileChooser.h"

#include "dialogs/FileChooserDialog.h"

namespace tl {

namespace {

// Set from the user-interface thread only, like every dialog.
std::u16string& LastChosenFolder() {
    static std::u16string folder;
    return folder;
}

}  // namespace

int ChooseFiles(ChooserState& state, QWidget* owner) {
    FileChooserDialog dialog(state, owner);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Taken over on Cancel too, unlike the result, which Cancel empties.
    state.includeSubFolders = dialog.IncludeSubFolders();
    state.result = ok ? dialog.Result() : std::vector<std::u16string>();
    return ok ? kChooserOk : kChooserCancel;
}

int ChooseFolder(const std::u16string& initialFolder, QWidget* owner) {
    ChooserState state;
    state.initialFolder = initialFolder;
    state.folderMode = true;
    state.checkBoxes = false;
    FileChooserDialog dialog(state, owner);
    return dialog.exec() == QDialog::Accepted ? kChooserOk : kChooserCancel;
}

std::u16string ChosenFolder() {
    std::u16string folder = LastChosenFolder();
    // "/music" becomes "/music/", while "/" stays as it is.
    if (!folder.empty() && folder.back() != u'/') folder += u'/';
    return folder;
}

void SetChosenFolder(const std::u16string& folder) { LastChosenFolder() = folder; }

}  // namespace tl
