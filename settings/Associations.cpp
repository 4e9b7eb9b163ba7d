/*
 * Makes the player the default program for a file extension by editing the desktop's own files,
 * and can undo that later. An extension is checked, then mapped to a MIME type, and that type
 * selects the line of mimeapps.list to read or change. Associate writes the desktop entry, then
 * the backup in the registry, then the new default; Unassociate restores the default before it
 * drops the backup. Both read mimeapps.list afresh, so edits other programs made between calls are
 * taken into account.
 */
#include "settings/Associations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "settings/MimeApps.h"
#include "settings/RegistryFile.h"

namespace tl {

namespace {

constexpr std::u16string_view kBackupValue = u"Tunelume Backup";
// Read limit for mimeapps.list and for each globs2 file: 8u << 20 is 8,388,608 bytes.
constexpr size_t kMaxListBytes = 8u << 20;

struct PlaylistType {
    std::u16string_view extension;
    const char* mimeType;
};
// The player's own playlist files, as the desktop's MIME database names them.
constexpr PlaylistType kPlaylistTypes[] = {{u"m3u", "audio/x-mpegurl"}, {u"pls", "audio/x-scpls"}};

// Removes one leading dot at most: ".ogg" and "ogg" both give "ogg", while "..ogg" gives ".ogg".
// The result is a view into the caller's text.
std::u16string_view WithoutDot(std::u16string_view extension) {
    if (!extension.empty() && extension.front() == u'.') extension.remove_prefix(1);
    return extension;
}

// Extensions come from plug-ins too: refuse what cannot name a file type or a registry key.
bool UsableExtension(std::u16string_view extension) {
    // Checked after the dot is gone, so a lone "." counts as empty and is refused.
    std::u16string_view e = WithoutDot(extension);
    if (e.empty()) return false;
    for (char16_t c : e)
        if (c <= u' ' || c == 0x7F || c == u'/' || c == u'\\' || c == u'[' || c == u']') return false;
    return true;
}

// Adds the dot only when it is absent, so "ogg" and ".ogg" share one key and Unassociate finds the
// backup Associate stored under either spelling.
std::u16string ExtensionKey(std::u16string_view extension) {
    std::u16string key = std::u16string(kClassesRoot) + u"\\";
    if (extension.empty() || extension.front() != u'.') key += u'.';
    key += extension;
    return key;
}

std::string EnvPath(const char* var, const char* homeRelative) {
    // The XDG rules allow only absolute paths here, so an unset, empty or relative value falls
    // through to the folder under HOME.
    if (const char* v = std::getenv(var); v && *v == '/') return v;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + homeRelative;
}

std::u16string SelfPath() {
    char buf[PATH_MAX];
    // readlink writes no terminating NUL, so the text is built from the returned length. A failure
    // gives an empty path, which Associate refuses.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return PathFromNative(std::string(buf, size_t(n)));
}

bool FileExists(const std::u16string& path) {
    struct stat st {};
    return ::stat(PathToNative(path).c_str(), &st) == 0;
}

// A missing file is empty; false when it exists but cannot be read (then it must not be replaced).
bool ReadListFile(const std::u16string& path, std::string& text) {
    text.clear();
    if (!FileExists(path)) return true;
    return ReadWholeFile(path, text, kMaxListBytes);
}

// The Exec line's program argument: quoted, with the characters the desktop entry format
// reserves inside quotes escaped, then escaped again as a string value; "%" doubled.
std::optional<std::string> ExecValue(const std::u16string& program) {
    std::string quoted = "\"";
    for (char c : PathToNative(program)) {
        // A line break in the path would end the Exec line early, so a path with control
        // characters gets no value at all.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    // Second pass, for the string value: each backslash doubles again. The path /opt/a$b is
    // "/opt/a\$b" after the first pass and "/opt/a\\$b" after this one; a single backslash in a
    // path ends up as four.
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    // The field code is added after both passes, so its percent sign is not doubled. It stands for
    // the list of files to open.
    return value + " %F";
}

// The MimeType list of an existing entry, so that types associated earlier stay listed.
std::string ExistingMimeTypes(const std::u16string& desktopPath) {
    std::string text;
    // An absent or unreadable entry counts as having no types, so the new list starts from
    // nothing.
    if (!ReadWholeFile(desktopPath, text, 1u << 20)) return {};
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line(text.data() + pos, (nl == std::string::npos ? text.size() : nl) - pos);
        // The first matching line wins, whichever group it is in; 9 is the length of "MimeType=".
        if (line.substr(0, 9) == "MimeType=") return std::string(line.substr(9));
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    return {};
}

// Adds the type unless it is listed already, and ends an added item with a semicolon: "audio/ogg"
// plus "audio/flac" gives "audio/ogg;audio/flac;".
std::string WithMimeType(std::string list, const std::string& mimeType) {
    size_t pos = 0;
    while (pos < list.size()) {
        size_t semi = list.find(';', pos);
        // Compares the whole item between semicolons, so "audio/x-mpeg" is not taken as present
        // because "audio/x-mpegurl" is.
        if (list.compare(pos, (semi == std::string::npos ? list.size() : semi) - pos, mimeType) == 0) return list;
        if (semi == std::string::npos) break;
        pos = semi + 1;
    }
    if (!list.empty() && list.back() != ';') list += ';';
    return list + mimeType + ";";
}

}  // namespace

std::vector<OfferedType> OfferedTypes(const std::vector<AudioType>& audio,
                                      const std::vector<std::u16string>& pluginExtensions) {
    // Duplicates are not merged: a plug-in extension that repeats an earlier one gets its own
    // element.
    std::vector<OfferedType> out;
    for (const auto& a : audio)
        out.push_back({a.extension, std::u16string(kAudioClass), std::u16string(kAudioDescription)});
    for (const auto& p : kPlaylistTypes)
        out.push_back({std::u16string(p.extension), std::u16string(kPlaylistClass),
                       std::u16string(kPlaylistDescription)});
    for (const auto& e : pluginExtensions)
        out.push_back({e, std::u16string(kAudioClass), std::u16string(kAudioDescription)});
    return out;
}

AssociationPlaces AssociationPlaces::FromEnvironment() {
    AssociationPlaces p;
    const std::string dataHome = EnvPath("XDG_DATA_HOME", "/.local/share");
    p.applicationsFolder = PathFromNative(dataHome + "/applications");
    p.mimeappsPath = PathFromNative(EnvPath("XDG_CONFIG_HOME", "/.config") + "/mimeapps.list");
    p.programPath = SelfPath();
    // The user's folder goes in before the system ones, so it wins when two globs have the same
    // weight.
    p.mimeDataFolders.push_back(PathFromNative(dataHome));
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    size_t pos = 0;
    // With a trailing colon pos reaches list.size(); substr then yields an empty item, which is
    // skipped like a relative one.
    while (pos <= list.size()) {
        size_t colon = list.find(':', pos);
        std::string dir = list.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
        if (!dir.empty() && dir[0] == '/') p.mimeDataFolders.push_back(PathFromNative(dir));
        if (colon == std::string::npos) break;
        pos = colon + 1;
    }
    return p;
}

std::string MimeTypeForExtension(std::u16string_view extension, const std::vector<AudioType>& audio,
                                 const AssociationPlaces& places) {
    const std::u16string ext = ToLowerAscii(WithoutDot(extension));
    // A built-in type with an empty MIME type does not end the search; it goes on to the playlists
    // and the database.
    for (const auto& a : audio)
        if (EqualsNoCase(a.extension, ext) && !a.mimeType.empty()) return a.mimeType;
    for (const auto& p : kPlaylistTypes)
        if (p.extension == ext) return p.mimeType;

    const std::string wanted = "*." + Utf16ToUtf8(ext);
    std::string best;
    // Below zero, so that a glob of weight 0 can still be chosen.
    long bestWeight = -1;
    for (const auto& folder : places.mimeDataFolders) {
        std::string text;
        if (!ReadWholeFile(folder + u"/mime/globs2", text, kMaxListBytes)) continue;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t nl = text.find('\n', pos);
            std::string line = text.substr(pos, (nl == std::string::npos ? text.size() : nl) - pos);
            // Moved on before the line is examined, so the continue statements below cannot repeat
            // the same line.
            pos = nl == std::string::npos ? text.size() : nl + 1;
            if (line.empty() || line[0] == '#') continue;
            // weight:type:glob[:flags]
            size_t c1 = line.find(':'), c2 = c1 == std::string::npos ? c1 : line.find(':', c1 + 1);
            if (c2 == std::string::npos) continue;
            size_t c3 = line.find(':', c2 + 1);
            // In "50:audio/ogg:*.oga" the colons are at 2 and 12 and there is no third, so the
            // glob is the rest, "*.oga".
            std::string glob = line.substr(c2 + 1, c3 == std::string::npos ? std::string::npos : c3 - c2 - 1);
            const bool caseSensitive = c3 != std::string::npos && line.find("cs", c3) != std::string::npos;
            // The wanted glob is lower case, so a case-sensitive "*.C" does not match the
            // extension "C".
            const bool match = caseSensitive ? glob == wanted
                                             : EqualsNoCase(Utf8ToUtf16(glob), Utf8ToUtf16(wanted));
            if (!match) continue;
            // Parsing stops at the first colon, so the whole line can be passed.
            long weight = std::strtol(line.c_str(), nullptr, 10);
            // Strictly greater, so on a tie the earlier folder or line keeps its type.
            if (weight > bestWeight) {
                bestWeight = weight;
                best = line.substr(c1 + 1, c2 - c1 - 1);
            }
        }
    }
    if (!best.empty()) return best;
    return "application/x-extension-" + Utf16ToUtf8(ext);
}

// Holds the registry by reference, so it must outlive this object; the places and audio types are
// its own.
Associations::Associations(RegistryFile& registry, AssociationPlaces places, std::vector<AudioType> audio)
    : registry_(registry), places_(std::move(places)), audio_(std::move(audio)) {}

std::u16string Associations::DesktopPath() const {
    return places_.applicationsFolder + u"/" + AsciiToUtf16(kDesktopId);
}

// Every class of the player is its one desktop entry.
bool Associations::IsAssociated(std::u16string_view extension, std::u16string_view /*className*/) const {
    if (!UsableExtension(extension)) return false;
    std::string list;
    if (!ReadListFile(places_.mimeappsPath, list)) return false;
    // Only the first program in the entry counts: the player listed second is not the default.
    auto entry = DefaultApplicationsEntry(list, MimeTypeForExtension(extension, audio_, places_));
    return entry && FirstDesktopId(*entry) == kDesktopId;
}

bool Associations::Associate(std::u16string_view extension, std::u16string_view /*className*/,
                             std::u16string_view /*description*/, int /*icon*/) {
    if (!UsableExtension(extension)) return false;
    const std::string mimeType = MimeTypeForExtension(extension, audio_, places_);

    // The class: the desktop entry with the command line that opens the files.
    auto exec = ExecValue(places_.programPath);
    // An empty program path still gives a valid quoted value, so it needs its own test.
    if (!exec || places_.programPath.empty()) return false;
    const std::u16string desktopPath = DesktopPath();
    // The entry is rebuilt whole on each call; only the MIME types are carried over from the old
    // one.
    const std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Tunelume\n"
        "GenericName=Music Player\n"
        "Comment=Plays music and shows its lyrics in time\n"
        "Exec=" + *exec + "\n"
        "Icon=tunelume\n"
        "Terminal=false\n"
        "Categories=AudioVideo;Audio;Player;\n"
        "MimeType=" + WithMimeType(ExistingMimeTypes(desktopPath), mimeType) + "\n";
    // Written before the default changes, so mimeapps.list does not name an entry that failed to
    // be written.
    if (!EnsureFolder(places_.applicationsFolder) || !WriteFileAtomically(desktopPath, entry)) return false;

    std::string list;
    if (!ReadListFile(places_.mimeappsPath, list)) return false;
    const std::string current = DefaultApplicationsEntry(list, mimeType).value_or("");
    // Skipped when the player is already the default; otherwise a second call would overwrite the
    // real former default with the player's own ID.
    if (FirstDesktopId(current) != kDesktopId) {
        registry_.Data().SetString(ExtensionKey(extension), kBackupValue, Utf8ToUtf16(current));
        if (!registry_.Save()) return false;   // no default changes hands without its backup on disk
    }
    if (!EnsureFolder(FolderOf(places_.mimeappsPath))) return false;
    return WriteFileAtomically(places_.mimeappsPath,
                               SetDefaultApplicationsEntry(list, mimeType, kDesktopId));
}

bool Associations::Unassociate(std::u16string_view extension, std::u16string_view /*className*/) {
    if (!UsableExtension(extension)) return false;
    const std::string mimeType = MimeTypeForExtension(extension, audio_, places_);
    const std::u16string key = ExtensionKey(extension);
    std::string list;
    if (!ReadListFile(places_.mimeappsPath, list)) return false;
    auto current = DefaultApplicationsEntry(list, mimeType);
    if (!current && !registry_.Data().KeyExists(key)) return true;   // nothing of ours to undo

    // A missing backup is treated like one recorded when there was no former default: both are
    // empty text.
    const std::string backup = Utf16ToUtf8(registry_.Data().GetString(key, kBackupValue).value_or(u""));
    if (current && FirstDesktopId(*current) == kDesktopId) {
        if (!WriteFileAtomically(places_.mimeappsPath, SetDefaultApplicationsEntry(list, mimeType, backup)))
            return false;   // the backup stays for the next try
    }
    // Saves only if a backup was actually removed; without one the registry file is left alone.
    if (registry_.Data().DeleteValue(key, kBackupValue)) return registry_.Save();
    return true;
}

}  // namespace tl
