#pragma once
// The program's own file and folder chooser ("Find..."): a folder tree from the root and, in file
// mode, the playable files of the selected folder. Paths are the player's u16 paths (platform/Text.h
// PathFromNative), so names that are not valid UTF-8 survive the round trip.
#include <string>
#include <vector>

class QWidget;

namespace tl {

struct ChooserState {
    std::u16string initialFolder;                // empty: the folder chosen last
    bool folderMode = false;                     // choose a folder; the file list is hidden
    bool checkBoxes = true;                      // every ticked row is returned, else the selected row
    std::vector<std::u16string> extensions;      // listed in this order, without the dot
    std::vector<std::u16string> extraExtensions; // e.g. the plug-in extensions
    bool includeSubFolders = false;              // in and out ("SearchSubFolders")
    std::vector<std::u16string> result;          // chosen full paths
};

enum ChooserResult { kChooserOk = 1, kChooserCancel = 2 };

// Runs the dialog modally.
int ChooseFiles(ChooserState& state, QWidget* owner);
// Folder mode; on OK, ChosenFolder() gives the folder.
int ChooseFolder(const std::u16string& initialFolder, QWidget* owner);
// The last folder selected in any chooser of this process, ending in "/" (empty before the first).
std::u16string ChosenFolder();

}  // namespace tl
