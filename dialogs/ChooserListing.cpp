/*
 * Reads folders with opendir, readdir and fstatat and turns them into the chooser's tree items and
 * file rows. Both sides start from ListFolder, which returns unsorted entries together with the
 * folder's own device and inode. The tree side compares devices to find mount points, while the
 * row side uses the device and inode pair to keep from walking a folder twice. Sorting is left to
 * the callers, and nothing is kept between calls, so each call reads the disk afresh.
 */
#include "dialogs/ChooserListing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "platform/Text.h"
#include "playlist/CaseFold.h"

namespace tl {

namespace {

struct Entry {
    std::u16string name;
    bool isDir = false;
    uint64_t size = 0;
    dev_t dev = 0;
};

// ok stays false only when the folder could not be opened, which sets it apart from an empty
// folder. dev and ino remain 0 if fstat fails.
struct FolderListing {
    std::vector<Entry> entries;  // regular files and folders (links followed), in listing order
    dev_t dev = 0;
    ino_t ino = 0;
    bool kernelFs = false;  // /proc, /sys and their kind: endless and never music
    bool ok = false;
};

// Compares the magic number reported by fstatfs with a fixed list. A failed query counts as an
// ordinary file system, so the folder is still walked. The cast to unsigned keeps values with the
// top bit set, such as 0xcafe4a11, matching where f_type is a signed 32-bit number.
bool IsKernelFs(int fd) {
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x9fa0:       // proc
    case 0x62656572:   // sysfs
    case 0x1cd1:       // devpts
    case 0x27e0eb:     // cgroup
    case 0x63677270:   // cgroup2
    case 0x64626720:   // debugfs
    case 0x74726163:   // tracefs
    case 0x73636673:   // securityfs
    case 0xcafe4a11:   // bpf
    case 0x42494e4d:   // binfmt_misc
    case 0x6e736673:   // nsfs
    case 0x50495045:   // pipefs
        return true;
    default:
        return false;
    }
}

// firstFolderOnly: stop at the first sub-folder (all the expand button needs to know).
FolderListing ListFolder(const std::u16string& folder, bool wantFiles, bool firstFolderOnly = false) {
    FolderListing out;
    const std::string native = PathToNative(folder.empty() ? u"/" : folder);
    DIR* dir = opendir(native.c_str());
    if (!dir) return out;
    const int fd = dirfd(dir);
    struct stat self {};
    if (fstat(fd, &self) == 0) {
        out.dev = self.st_dev;
        out.ino = self.st_ino;
    }
    out.kernelFs = IsKernelFs(fd);
    out.ok = true;
    while (dirent* d = readdir(dir)) {
        std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        // Skips the stat call for names already known not to be folders. Links and DT_UNKNOWN must
        // pass, since only the stat below can tell whether they lead to a folder.
        if (!wantFiles && d->d_type != DT_DIR && d->d_type != DT_LNK && d->d_type != DT_UNKNOWN)
            continue;
        // Flag 0 makes fstatat follow links, so type, size and device are those of the target. The
        // name is resolved against the open folder, not the working directory.
        struct stat st {};
        // A dangling link or a name that vanished since the listing is simply not there.
        if (fstatat(fd, d->d_name, &st, 0) != 0) continue;
        Entry e;
        e.isDir = S_ISDIR(st.st_mode);
        // Sockets, pipes and devices are dropped even when files are wanted.
        if (!e.isDir && (!wantFiles || !S_ISREG(st.st_mode))) continue;
        e.name = PathFromNative(name);
        e.size = static_cast<uint64_t>(st.st_size);
        e.dev = st.st_dev;
        const bool stop = firstFolderOnly && e.isDir;
        out.entries.push_back(std::move(e));
        if (stop) break;
    }
    // This also closes fd, which belongs to the DIR stream and must not be closed separately.
    closedir(dir);
    return out;
}

// Names that differ only in case fall back to a plain comparison, which gives them a fixed order:
// "Song" comes before "song".
bool NameLess(const std::u16string& a, const std::u16string& b) {
    const int c = CompareNoCase(a, b);
    return c != 0 ? c < 0 : a < b;
}

// ext comes without its dot. For "a.mp3" and "mp3", at is 2 and name[1] must be the dot; a file
// named just "mp3" is too short to match.
bool HasExtension(std::u16string_view name, std::u16string_view ext) {
    if (ext.empty() || name.size() < ext.size() + 1) return false;
    const size_t at = name.size() - ext.size();
    return name[at - 1] == u'.' && CompareNoCase(name.substr(at), ext) == 0;
}

struct RowWalker {
    std::vector<std::u16string> extensions;
    bool includeSubFolders = false;
    std::set<std::pair<dev_t, ino_t>> visited;
    std::vector<ChooserRow> rows;

    // Adds the folder's own files first, then recurses into its sub-folders, with visited and rows
    // shared by the whole walk.
    void Walk(const std::u16string& folder) {
        FolderListing list = ListFolder(folder, true);
        // The folder is recorded before any recursion, so a link back to a parent ends here
        // instead of looping.
        if (!list.ok || !visited.insert({list.dev, list.ino}).second) return;
        // These point into list.entries, which must not change while they are in use.
        std::vector<const Entry*> files;
        std::vector<const Entry*> folders;
        for (const Entry& e : list.entries) (e.isDir ? folders : files).push_back(&e);
        auto byName = [](const Entry* a, const Entry* b) { return NameLess(a->name, b->name); };
        std::sort(files.begin(), files.end(), byName);
        // The extensions form the outer loop, which is what groups the rows by extension while the
        // sorted files keep name order inside each group.
        for (const auto& ext : extensions)
            for (const Entry* e : files)
                if (HasExtension(e->name, ext)) rows.push_back({e->name, ChooserJoin(folder, e->name), e->size});
        if (!includeSubFolders || list.kernelFs) return;
        std::sort(folders.begin(), folders.end(), byName);
        for (const Entry* e : folders) Walk(ChooserJoin(folder, e->name));
    }
};

}  // namespace

// Both limits belong to the smaller unit: 1024 gives "1024B", 1025 gives "1.0KB", 1048576 gives
// "1024.0KB" and 1048577 gives "1.0MB".
std::u16string ChooserSizeText(uint64_t bytes) {
    char buf[32];
    if (bytes < 1025) std::snprintf(buf, sizeof buf, "%lluB", static_cast<unsigned long long>(bytes));
    else if (bytes <= 1048576) std::snprintf(buf, sizeof buf, "%.1fKB", static_cast<double>(bytes) / 1024.0);
    else std::snprintf(buf, sizeof buf, "%.1fMB", static_cast<double>(bytes) / 1048576.0);
    return AsciiToUtf16(buf);
}

// An empty folder counts as the root: "" and "a" give "/a", just as "/" and "a" do.
std::u16string ChooserJoin(std::u16string_view folder, std::u16string_view name) {
    std::u16string out(folder);
    if (out.empty() || out.back() != u'/') out += u'/';
    out += name;
    return out;
}

// Empty pieces are skipped, so "/home//ann/" still gives "home" and "ann". Names such as ".." are
// kept as they are.
std::vector<std::u16string> ChooserPathComponents(std::u16string_view path) {
    std::vector<std::u16string> out;
    size_t i = 0;
    while (i < path.size()) {
        const size_t slash = path.find(u'/', i);
        const size_t end = slash == std::u16string_view::npos ? path.size() : slash;
        if (end > i) out.emplace_back(path.substr(i, end - i));
        i = end + 1;
    }
    return out;
}

std::vector<ChooserFolder> ListChooserFolders(const std::u16string& folder) {
    FolderListing list = ListFolder(folder, false);
    std::vector<ChooserFolder> out;
    for (const Entry& e : list.entries) {
        if (!e.isDir) continue;
        const std::u16string path = ChooserJoin(folder, e.name);
        // Each child is opened once more to decide on its expand button. A child whose device
        // differs from the listed folder's is a mount point.
        out.push_back({e.name, HasChooserSubFolder(path), e.dev != list.dev});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return NameLess(a.name, b.name); });
    return out;
}

bool HasChooserSubFolder(const std::u16string& folder) {
    FolderListing list = ListFolder(folder, false, true);
    return std::any_of(list.entries.begin(), list.entries.end(), [](const Entry& e) { return e.isDir; });
}

std::vector<ChooserRow> ListChooserRows(const std::u16string& folder,
                                        const std::vector<std::u16string>& extensions,
                                        const std::vector<std::u16string>& extraExtensions,
                                        bool includeSubFolders) {
    RowWalker walker;
    walker.includeSubFolders = includeSubFolders;
    for (const auto* table : {&extensions, &extraExtensions})
        for (const auto& ext : *table) {
            // The first spelling wins, so "MP3" after "mp3" is dropped and its files are not
            // listed twice. This is a linear search over the extensions gathered so far.
            const bool seen = std::any_of(walker.extensions.begin(), walker.extensions.end(),
                                          [&](const auto& e) { return CompareNoCase(e, ext) == 0; });
            if (!ext.empty() && !seen) walker.extensions.push_back(ext);
        }
    walker.Walk(folder.empty() ? u"/" : folder);
    // rows is a member of a local, so a plain return would copy the whole list.
    return std::move(walker.rows);
}

}  // namespace tl
