#pragma once
// What the engine knows of a file format: one row per kind of source, in the order OpenFile,
// IsPlayableFile and ReadFileTags offer a path to them. The rows themselves live in sources/
// (sources/Formats.h); the engine gets the table at construction and never names a source.
//
// Threads: the probes and tag readers run on the user-interface thread inside the engine lock, on
// a reader of their own; make and setEqualizer there too (construction, SetEqualizer).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "engine/Types.h"

namespace tl {

class DecoderClient;
class FileReader;
class PluginSet;
class Source;

struct FormatExtension {
    std::u16string_view extension;   // without the dot
    std::string_view mimeType;       // the desktop's name for files with it
};

struct SourceFormat {
    SourceType type;
    std::span<const FormatExtension> extensions;
    // The content test on a file just opened (at its start). Null while the type has no decoder.
    bool (*probe)(FileReader& file) = nullptr;
    // The tags of a file the probe accepted, read from the same reader. Null: the type has none.
    bool (*readTags)(FileReader& file, TrackTagInfo& out) = nullptr;
    // The source of this type, bound to the engine's client. Null: recognised by name only
    // (offered for adding and associations) until its decoder exists.
    std::unique_ptr<Source> (*make)(DecoderClient& client) = nullptr;
    // Hands the equaliser record to a source that runs the bands itself. Null: the source takes
    // only the preamp, from the core.
    void (*setEqualizer)(Source& source, const EqualizerSettings& s) = nullptr;
};

struct FormatTable {
    std::span<const SourceFormat> rows;
    // The genre names the tag readers use (ID3v1 numbering); room for 23 characters, text left
    // untouched for an unknown number.
    void (*genreName)(int index, char16_t* text) = nullptr;
    // Loads the decoder plug-ins, the engine's last step of construction; they are offered a path
    // before every row. Empty: no plug-ins.
    std::function<std::unique_ptr<PluginSet>(DecoderClient& client)> loadPlugins;
};

}  // namespace tl
