#pragma once
// What the file chooser shows, read from the file system without any widget: the sub-folders of a
// tree item and the rows of the file list. Paths are the player's u16 paths (platform/Text.h
// PathFromNative), so a name that is not valid UTF-8 comes back byte for byte through
// PathToNative. Folders that cannot be listed give nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

// One row of the file list.
struct ChooserRow {
    std::u16string name;  // file name as on disk (DisplayText for showing it)
    std::u16string path;  // folder + "/" + name
    uint64_t size = 0;
};

// A child of a tree item.
struct ChooserFolder {
    std::u16string name;
    bool hasSubFolders = false;  // the item gets an expand button
    bool mountPoint = false;     // another file system starts here (a card, a disk)
};

// "1024B", "1.0KB", "1.0MB": bytes up to 1024, kilobytes up to 1048576, megabytes above.
std::u16string ChooserSizeText(uint64_t bytes);

// folder + "/" + name, without doubling the "/" after the root.
std::u16string ChooserJoin(std::u16string_view folder, std::u16string_view name);

// The names of a path from the root: "/home/ann/" gives "home", "ann".
std::vector<std::u16string> ChooserPathComponents(std::u16string_view path);

// The sub-folders of a folder (links to folders included), sorted by name without regard to case.
std::vector<ChooserFolder> ListChooserFolders(const std::u16string& folder);

// True when the folder holds at least one sub-folder.
bool HasChooserSubFolder(const std::u16string& folder);

// The files of a folder whose extension is one of `extensions`, then of `extraExtensions`
// (compared without regard to case; an extension given twice is listed once), grouped by extension
// in that order and sorted by name within one extension. With includeSubFolders the rows of each
// sub-folder follow, depth first, sub-folders in name order; a folder reached twice through links
// is listed once, and kernel file systems (/proc, /sys and the like) are not walked into.
std::vector<ChooserRow> ListChooserRows(const std::u16string& folder,
                                        const std::vector<std::u16string>& extensions,
                                        const std::vector<std::u16string>& extraExtensions,
                                        bool includeSubFolders);

}  // namespace tl
