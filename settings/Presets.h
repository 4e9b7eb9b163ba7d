#pragma once
// Effect presets: small text files ("<name>.EQF" in the data folder's "Presets") holding some or
// all of the sound-effect settings. Byte text in the system code page:
//
//   [Tunelume]                 always
//   Version=100
//
//   [Tunelume Equalizer]       Enable, Preamp, then the bands as keys 0 .. 9
//   [Tunelume Surround]        Enable, Rate
//   [Tunelume 3D Chorus]       Enable, Rate
//   [Tunelume Reverb]          Enable, Delay, Rate
//   [Tunelume Echo]            Enable, Delay, Rate
//   [Tunelume BassBoost]       Rate (the bass boost level)
//
// Reading looks each key up with ReadIniValue; a missing section or key leaves that value as it
// was, and a file whose Version is not 100 changes nothing.
//
// User-interface thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/EffectState.h"

namespace tl {

class PlayerEngine;

struct PresetGroups {
    bool equalizer = true;
    bool surround = true;
    bool chorus3d = true;
    bool reverb = true;
    bool echo = true;
    bool bassBoost = true;
};

// --- Text, without files.
std::string FormatPreset(const EffectState& state, const PresetGroups& groups);
// False (state untouched) when "Version" in section "Tunelume" is missing or not 100.
bool ApplyPresetText(std::string_view text, EffectState& state);

// --- Files.
// The presets folder, created when missing. nullopt when the folder with a separator, "Presets"
// and a terminator would not fit 260 characters (then every preset operation does nothing) or
// when it cannot be created.
std::optional<std::u16string> PresetsFolder();
// Room for a name in the save dialog so that the whole path fits 260 characters.
size_t PresetNameLimit(const std::u16string& folder);
// The save dialog refuses names holding \ / : , ; * ? " < > or |. The empty name is accepted.
bool IsValidPresetName(std::u16string_view name);

std::u16string PresetFilePath(const std::u16string& folder, std::u16string_view name);
// The file a preset name stands for when it is loaded, saved or deleted: PresetFilePath, or when
// that does not exist, an existing file whose name differs from it only in ASCII case (the
// handheld's file system ignored case, so saving JAZZ replaces jazz).
std::u16string ResolvePresetPath(const std::u16string& folder, std::u16string_view name);
// One name per "*.EQF" file (the file name up to its first "."), in the order the file system
// gives them; folders are skipped.
std::vector<std::u16string> ListPresets(const std::u16string& folder);
// The row to select after a save: the first name equal to name without regard to case; -1 none.
int FindPresetRow(const std::vector<std::u16string>& rows, std::u16string_view name);
bool DeletePreset(const std::u16string& folder, std::u16string_view name);

// Written atomically; false when the file could not be written.
bool WritePresetFile(const std::u16string& path, const EffectState& state, const PresetGroups& groups);
// False when the file cannot be read or its Version is not 100 (state untouched).
bool ReadPresetFile(const std::u16string& path, EffectState& state);

// --- Engine side (settings engine library): the engine's present state to a file, a file into
// the engine (equaliser, surround, 3D chorus, reverb, echo, bass boost, in this order).
bool WritePreset(const std::u16string& path, const PresetGroups& groups, PlayerEngine& engine);
bool ReadPreset(const std::u16string& path, PlayerEngine& engine);

}  // namespace tl
