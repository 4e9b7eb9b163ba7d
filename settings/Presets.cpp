/*
 * Turns effect settings into sectioned key=value text and back, and keeps that text in one file
 * per preset. FormatPreset and ApplyPresetText must agree on section names, key names and the
 * version number, since reading finds each value by those names. WritePresetFile and
 * ReadPresetFile join them to the disk. Both take a finished path; looking for a file already
 * there in another case is the work of ResolvePresetPath, which has to be called before them.
 */
#include "settings/Presets.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "settings/IniValue.h"

namespace tl {

namespace {

constexpr size_t kPathChars = 260;
// 1 MiB (1,048,576 bytes), the size limit ReadPresetFile hands to ReadWholeFile.
constexpr size_t kMaxPresetBytes = 1u << 20;
constexpr std::u16string_view kExtension = u".EQF";

void Line(std::string& out, const char* key, int value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s=%d\n", key, value);
    out += buf;
}

void Section(std::string& out, const char* name) {
    out += "\n[";
    out += name;
    out += "]\n";
}

// Replaces field with the key's value when the key is there.
void Take(std::string_view text, std::u16string_view section, std::u16string_view key, int32_t& field) {
    if (auto v = ReadIniValue(text, section, key)) field = ParseIniInt(*v);
}

// One effect's section: Enable, then Delay for the effects that have one, then Rate.
void EffectLines(std::string& out, const char* section, const EffectParams& p, bool hasDelay) {
    Section(out, section);
    Line(out, "Enable", p.enabled);
    if (hasDelay) Line(out, "Delay", p.delay);
    Line(out, "Rate", p.rate);
}

// Mirrors EffectLines: hasDelay must be the same for an effect in both, or its Delay would be
// written and not read back.
void TakeEffect(std::string_view text, std::u16string_view section, EffectParams& p, bool hasDelay) {
    Take(text, section, u"Enable", p.enabled);
    if (hasDelay) Take(text, section, u"Delay", p.delay);
    Take(text, section, u"Rate", p.rate);
}

// The size test comes first because the subtraction would wrap round for a name shorter than the
// tail.
bool EndsWithNoCase(std::u16string_view s, std::u16string_view tail) {
    return s.size() >= tail.size() && EqualsNoCase(s.substr(s.size() - tail.size()), tail);
}

// stat follows symbolic links, so a link to a folder counts as a folder; a failed stat gives
// false.
bool IsFolder(const std::string& native) {
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// A group switched off leaves out its whole section, so applying the text later keeps the values
// the state already has there.
std::string FormatPreset(const EffectState& s, const PresetGroups& g) {
    std::string out = "[Tunelume]\n";
    Line(out, "Version", 100);
    if (g.equalizer) {
        Section(out, "Tunelume Equalizer");
        Line(out, "Enable", s.equalizer.enabled);
        Line(out, "Preamp", s.equalizer.preamp);
        for (int i = 0; i < 10; ++i) Line(out, std::to_string(i).c_str(), s.equalizer.bands[i]);
    }
    if (g.surround) EffectLines(out, "Tunelume Surround", s.surround, false);
    if (g.chorus3d) EffectLines(out, "Tunelume 3D Chorus", s.chorus3d, false);
    if (g.reverb) EffectLines(out, "Tunelume Reverb", s.reverb, true);
    if (g.echo) EffectLines(out, "Tunelume Echo", s.echo, true);
    if (g.bassBoost) {
        Section(out, "Tunelume BassBoost");
        Line(out, "Rate", s.bassBoost);
    }
    return out;
}

bool ApplyPresetText(std::string_view text, EffectState& s) {
    auto version = ReadIniValue(text, u"Tunelume", u"Version");
    // Checked before the first Take, so a refused text has changed nothing in s.
    if (!version || ParseIniInt(*version) != 100) return false;
    Take(text, u"Tunelume Equalizer", u"Enable", s.equalizer.enabled);
    Take(text, u"Tunelume Equalizer", u"Preamp", s.equalizer.preamp);
    // The key is a single character, so band 3 is looked up as "3"; an index past 9 would give a
    // character that is no digit.
    for (int i = 0; i < 10; ++i)
        Take(text, u"Tunelume Equalizer", std::u16string(1, char16_t(u'0' + i)), s.equalizer.bands[i]);
    TakeEffect(text, u"Tunelume Surround", s.surround, false);
    TakeEffect(text, u"Tunelume 3D Chorus", s.chorus3d, false);
    TakeEffect(text, u"Tunelume Reverb", s.reverb, true);
    TakeEffect(text, u"Tunelume Echo", s.echo, true);
    Take(text, u"Tunelume BassBoost", u"Rate", s.bassBoost);
    return true;
}

// The 7 is the length of "Presets": a data folder of 251 characters gives 251 + 1 + 7 + 1 = 260
// and passes, one of 252 is refused.
std::optional<std::u16string> PresetsFolder() {
    std::u16string base = DataFolder();
    // Folder, separator, "Presets" and a terminator must fit the handheld's path buffer.
    if (base.size() + 1 + 7 + 1 > kPathChars) return std::nullopt;
    std::u16string folder = base + u"/Presets";
    if (!EnsureFolder(folder)) return std::nullopt;
    return folder;
}

// A folder path of 40 characters leaves 214 for the name: 40 + 1 + 214 + 4 + 1 = 260. The test for
// 254 keeps the unsigned subtraction from wrapping.
size_t PresetNameLimit(const std::u16string& folder) {
    // folder + "/" + name + ".EQF" + terminator <= 260
    return folder.size() >= 254 ? 0 : 254 - folder.size();
}

// The NUL is searched for apart because the character list is a NUL-ended literal and cannot
// contain it.
bool IsValidPresetName(std::u16string_view name) {
    return name.find_first_of(u"\\/:,;*?\"<>|") == std::u16string_view::npos &&
           name.find(u'\0') == std::u16string_view::npos;
}

std::u16string PresetFilePath(const std::u16string& folder, std::u16string_view name) {
    return folder + u"/" + std::u16string(name) + std::u16string(kExtension);
}

std::u16string ResolvePresetPath(const std::u16string& folder, std::u16string_view name) {
    std::u16string exact = PresetFilePath(folder, name);
    // An exact match wins over the folder scan, so with both jazz.EQF and JAZZ.EQF there, each
    // name reaches its own file.
    if (::access(PathToNative(exact).c_str(), F_OK) == 0) return exact;
    const std::u16string wanted = std::u16string(name) + std::u16string(kExtension);
    if (DIR* dir = ::opendir(PathToNative(folder).c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            std::u16string file = PathFromNative(e->d_name);
            if (EqualsNoCase(file, wanted)) {
                ::closedir(dir);
                return folder + u"/" + file;
            }
        }
        ::closedir(dir);
    }
    // Nothing matched, or the folder could not be opened: the exact path is the one a save then
    // creates.
    return exact;
}

std::vector<std::u16string> ListPresets(const std::u16string& folder) {
    std::vector<std::u16string> names;
    const std::string nativeFolder = PathToNative(folder);
    DIR* dir = ::opendir(nativeFolder.c_str());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        std::u16string file = PathFromNative(e->d_name);
        if (!EndsWithNoCase(file, kExtension)) continue;
        if (IsFolder(nativeFolder + "/" + e->d_name)) continue;
        // The suffix test above guarantees a dot, so find succeeds; a file named just ".EQF" gives
        // the empty name.
        names.push_back(file.substr(0, file.find(u'.')));
    }
    ::closedir(dir);
    return names;
}

int FindPresetRow(const std::vector<std::u16string>& rows, std::u16string_view name) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (EqualsNoCase(rows[i], name)) return int(i);
    return -1;
}

bool DeletePreset(const std::u16string& folder, std::u16string_view name) {
    return ::unlink(PathToNative(ResolvePresetPath(folder, name)).c_str()) == 0;
}

bool WritePresetFile(const std::u16string& path, const EffectState& state, const PresetGroups& groups) {
    return WriteFileAtomically(path, FormatPreset(state, groups));
}

bool ReadPresetFile(const std::u16string& path, EffectState& state) {
    std::string text;
    if (!ReadWholeFile(path, text, kMaxPresetBytes)) return false;
    return ApplyPresetText(text, state);
}

}  // namespace tl
