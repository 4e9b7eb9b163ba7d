// Opens the file chooser by hand, outside the player: chooser_show [--folder] [--single]
// [--sub-folders] [FOLDER]. Prints each chosen path (as the file system spells it) on its own
// line, or the chosen folder in folder mode; exit status 0 for OK, 1 for Cancel.
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "dialogs/FileChooser.h"
#include "platform/Paths.h"
#include "platform/Text.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tl::ChooserState state;
    state.extensions = {u"rmp", u"mp3", u"mp2", u"mpa", u"ogg", u"wav", u"m3u", u"pls"};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--folder") == 0) state.folderMode = true;
        else if (std::strcmp(argv[i], "--single") == 0) state.checkBoxes = false;
        else if (std::strcmp(argv[i], "--sub-folders") == 0) state.includeSubFolders = true;
        else state.initialFolder = tl::AbsoluteFromCwd(tl::PathFromNative(argv[i]));
    }
    if (state.folderMode) {
        if (tl::ChooseFolder(state.initialFolder, nullptr) != tl::kChooserOk) return 1;
        std::printf("%s\n", tl::PathToNative(tl::ChosenFolder()).c_str());
        return 0;
    }
    if (tl::ChooseFiles(state, nullptr) != tl::kChooserOk) return 1;
    for (const auto& path : state.result) std::printf("%s\n", tl::PathToNative(path).c_str());
    return 0;
}
