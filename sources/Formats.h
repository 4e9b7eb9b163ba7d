#pragma once
// The formats the player plays, one row each: type, extensions, content probe, tag reader and
// the factory of its source. The engine gets this table at construction; the playlist's folder
// walk, the plug-in extension list and the file associations get the extensions through
// PlayerCore. A new kind of source (Ogg Vorbis, the stream, the plug-in host) adds its row here.
#include <memory>
#include <string>
#include <vector>

#include "engine/PlayerEngine.h"
#include "engine/SourceFormat.h"

namespace tl {

// MPEG ("rmp", "mp3", "mp2", "mpa"), Ogg Vorbis ("ogg"),
// WAV ("wav"), in the order OpenFile offers them a path; the decoder plug-ins beside the program
// come before them all.
const FormatTable& BuiltInFormats();

// Every row's extensions, in table order.
std::vector<std::u16string> FormatExtensions(const FormatTable& table);

// An engine over the built-in formats.
std::unique_ptr<PlayerEngine> CreatePlayer(WaveOutput::DeviceFactory factory = {});

}  // namespace tl
