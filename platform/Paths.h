#pragma once
// Where the program keeps its files. TUNELUME_HOME, when set, is both the config and the data
// folder (tests and portable use); otherwise the XDG folders.
#include <string>

namespace tl {

// With HOME unset the home folder comes from the user database; with no home at all the
// folders (and the paths in them) are empty, never a folder shared with other users.
std::u16string ConfigFolder();   // $XDG_CONFIG_HOME/tunelume (no trailing '/')
std::u16string DataFolder();     // $XDG_DATA_HOME/tunelume
std::u16string ProgramFolder();  // folder of /proc/self/exe
std::u16string RegistryFilePath();       // ConfigFolder()/registry.reg
std::u16string DefaultPlaylistPath();    // DataFolder()/Cadenzo.m3u

// mkdir -p; true when the folder exists afterwards.
bool EnsureFolder(const std::u16string& path);

// Path helpers for '/' paths.
std::u16string FolderOf(const std::u16string& path);   // up to, not including, the last '/'
std::u16string FileNameOf(const std::u16string& path); // after the last '/'
bool IsAbsolutePath(const std::u16string& path);
// Makes a relative path absolute against the working directory (command-line rule).
std::u16string AbsoluteFromCwd(const std::u16string& path);

}  // namespace tl
