// Adding a folder: its playable files sorted without regard to case, then (with
// "SearchSubFolders") each sub-folder in the order the file system lists them.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "platform/Text.h"
#include "playlist/CaseFold.h"
#include "playlist/Playlist.h"

namespace tl {

namespace {

struct Listing {
    std::vector<std::u16string> files;     // regular files (or links to them), in listing order
    std::vector<std::u16string> folders;   // names, in listing order
    dev_t dev = 0;
    ino_t ino = 0;
    bool ok = false;
};

Listing ListFolder(const std::u16string& folder) {
    Listing out;
    std::string native = PathToNative(folder);
    DIR* dir = opendir(native.c_str());
    if (!dir) return out;
    struct stat self {};
    if (fstat(dirfd(dir), &self) == 0) {
        out.dev = self.st_dev;
        out.ino = self.st_ino;
    }
    out.ok = true;
    while (dirent* d = readdir(dir)) {
        std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        // Only regular files are playable locations (the test AddEntry makes), so the listing's
        // own answer saves a second look at each file.
        bool isDir = d->d_type == DT_DIR;
        bool isFile = d->d_type == DT_REG;
        if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
            struct stat st {};
            if (fstatat(dirfd(dir), d->d_name, &st, 0) != 0) continue;
            isDir = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        std::u16string wide = PathFromNative(name);
        if (isDir) out.folders.push_back(std::move(wide));
        else if (isFile) out.files.push_back(std::move(wide));
    }
    closedir(dir);
    return out;
}

bool HasExtension(std::u16string_view name, std::u16string_view ext) {
    if (name.size() < ext.size() + 1) return false;
    size_t at = name.size() - ext.size();
    return name[at - 1] == u'.' && CompareNoCase(name.substr(at), ext) == 0;
}

std::u16string Join(const std::u16string& folder, const std::u16string& name) {
    if (!folder.empty() && folder.back() == u'/') return folder + name;
    return folder + u"/" + name;
}

}  // namespace

void Playlist::AddFolder(const std::u16string& folder) {
    BusyScope busy(listener_);
    std::u16string base = folder;
    while (base.size() > 1 && base.back() == u'/') base.pop_back();
    std::set<std::pair<dev_t, ino_t>> visited;
    // Walks depth first; a folder reached twice (through a symbolic link) is listed once.
    struct Walker {
        Playlist& self;
        std::set<std::pair<dev_t, ino_t>>& visited;
        const std::vector<std::u16string> extensions;
        void Walk(const std::u16string& dir) {
            Listing list = ListFolder(dir);
            if (!list.ok || !visited.insert({list.dev, list.ino}).second) return;
            // Each path with its case-folded form, so the sort and the duplicate check fold once.
            std::vector<std::pair<std::u16string, std::u16string>> paths;
            for (const auto& ext : extensions)
                for (const auto& name : list.files)
                    if (HasExtension(name, ext)) {
                        std::u16string path = Join(dir, name);
                        std::u16string folded = FoldCase(path);
                        paths.emplace_back(std::move(folded), std::move(path));
                    }
            std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& [folded, path] : paths) self.AddPlayable(path, std::move(folded));
            if (self.settings_.searchSubFolders != 1) return;
            for (const auto& sub : list.folders) Walk(Join(dir, sub));
        }
    };
    Walker walker{*this, visited, PlayableExtensions()};
    walker.Walk(base);
}

}  // namespace tl
