#pragma once
// File associations the freedesktop way. The player's "class" is the desktop entry
// tunelume.desktop in $XDG_DATA_HOME/applications; a type's default application is its line in
// the "[Default Applications]" group of $XDG_CONFIG_HOME/mimeapps.list. When the player takes a
// type over, the former default (the whole entry value, empty when there was none) is kept as the
// "Tunelume Backup" value of HKEY_CLASSES_ROOT\.<ext> in the registry file, written at once so a
// crash cannot lose it, and given back when the type is unassociated.
//
// Every file is written atomically; mimeapps.list keeps everything but the one line changed.
// User-interface thread only.
#include <string>
#include <string_view>
#include <vector>

namespace tl {

class RegistryFile;

inline constexpr std::u16string_view kAudioClass = u"Tunelume AudioFile";
inline constexpr std::u16string_view kPlaylistClass = u"Tunelume Playlist";
inline constexpr std::u16string_view kAudioDescription = u"Audio File";
inline constexpr std::u16string_view kPlaylistDescription = u"Play List File";
inline constexpr int kFileTypeIcon = 200;
inline constexpr std::string_view kDesktopId = "tunelume.desktop";

struct OfferedType {
    std::u16string extension;     // without the dot
    std::u16string className;
    std::u16string description;
};

// An audio type the player plays by itself, as its format table names it (the player core hands
// the list in).
struct AudioType {
    std::u16string extension;     // without the dot
    std::string mimeType;
};

// The audio types (in their order), "m3u", "pls" (playlists), then the plug-in extensions
// (audio), in this order.
std::vector<OfferedType> OfferedTypes(const std::vector<AudioType>& audio,
                                      const std::vector<std::u16string>& pluginExtensions);

// Where the association files live; FromEnvironment follows the XDG variables.
struct AssociationPlaces {
    std::u16string applicationsFolder;            // $XDG_DATA_HOME/applications
    std::u16string mimeappsPath;                  // $XDG_CONFIG_HOME/mimeapps.list
    std::u16string programPath;                   // the program a desktop entry starts
    std::vector<std::u16string> mimeDataFolders;  // searched for mime/globs2, first wins ties

    static AssociationPlaces FromEnvironment();
};

// The MIME type the desktop uses for files with this extension: the audio type's own for the
// player's built-in types and the playlist types', else the shared MIME database's "*.ext" glob
// of highest weight, else "application/x-extension-<ext>".
std::string MimeTypeForExtension(std::u16string_view extension, const std::vector<AudioType>& audio,
                                 const AssociationPlaces& places);

class Associations {
public:
    Associations(RegistryFile& registry, AssociationPlaces places, std::vector<AudioType> audio);

    // True when the type's default application is the one the class stands for.
    bool IsAssociated(std::u16string_view extension, std::u16string_view className) const;
    // Writes the desktop entry (description, icon, command), keeps the former default as the
    // backup (the registry file saved first) and makes the player the default. False when a step
    // failed; the default is never changed before its backup is safely on disk.
    bool Associate(std::u16string_view extension, std::u16string_view className,
                   std::u16string_view description, int icon);
    // Gives the backup back when the player is still the default, then removes the backup; when
    // another program took the type over since, only removes the backup. The desktop entry stays.
    bool Unassociate(std::u16string_view extension, std::u16string_view className);

    const AssociationPlaces& Places() const { return places_; }

private:
    std::u16string DesktopPath() const;

    RegistryFile& registry_;
    AssociationPlaces places_;
    std::vector<AudioType> audio_;
};

}  // namespace tl
