/*
 * Ties the sound formats to the player through one table: a row holds a source kind, its
 * extensions, a probe, a tag reader, a factory and an equaliser setter. The small functions above
 * the table give the formats' differing classes and calls a common shape. CreatePlayer passes the
 * table on to the engine, and FormatExtensions flattens its extensions into a list.
 */
#include "sources/Formats.h"

#include "engine/FileReader.h"
#include "sources/mpeg/Id3v1.h"
#include "sources/mpeg/MpegProbe.h"
#include "sources/mpeg/MpegSource.h"
#include "sources/ogg/OggSource.h"
#include "sources/other/PluginHost.h"
#include "sources/other/WavHeader.h"
#include "sources/other/WavSource.h"
#include "stream/StreamSource.h"

namespace tl {

namespace {

constexpr FormatExtension kMpegExtensions[] = {
    {u"rmp", "application/x-extension-rmp"},
    {u"mp3", "audio/mpeg"},
    {u"mp2", "audio/mp2"},
    {u"mpa", "application/x-extension-mpa"},
};
// Ogg files sniff as Vorbis in the desktop's MIME database.
constexpr FormatExtension kOggExtensions[] = {{u"ogg", "audio/x-vorbis+ogg"}};
constexpr FormatExtension kWavExtensions[] = {{u"wav", "audio/x-wav"}};

// Wraps the open file in the byte input the WAV probe expects; the wrapper lives just for this
// call.
bool ProbeWav(FileReader& file) {
    FileByteInput in(file);
    return ProbeWavFormat(in);
}

// The factories return the base type, so the table can hold them alike; the caller owns the new
// source, which keeps a tie to the given client.
std::unique_ptr<Source> MakeMpeg(DecoderClient& client) { return std::make_unique<MpegSource>(client); }
std::unique_ptr<Source> MakeOgg(DecoderClient& client) { return std::make_unique<OggSource>(client); }
std::unique_ptr<Source> MakeWav(DecoderClient& client) { return std::make_unique<WavSource>(client); }
std::unique_ptr<Source> MakeStream(DecoderClient& client) { return std::make_unique<StreamSource>(client); }

// The cast is unchecked: `source` must come from the factory in the same row, or the call acts on
// the wrong class.
void MpegEqualizer(Source& source, const EqualizerSettings& s) { static_cast<MpegSource&>(source).SetEqualizer(s); }
void StreamEqualizer(Source& source, const EqualizerSettings& s) { static_cast<StreamSource&>(source).SetEqualizer(s); }

// A null entry means the format lacks that ability: WAV has no tag reader, and neither Ogg nor WAV
// has an equaliser setter. Keep a row's factory and equaliser paired.
const SourceFormat kFormats[] = {
    {kSourceMpeg, kMpegExtensions, IsMpegFile, ReadId3v1, MakeMpeg, MpegEqualizer},
    {kSourceOgg, kOggExtensions, ProbeOgg, ReadOggTags, MakeOgg, nullptr},
    {kSourceWav, kWavExtensions, ProbeWav, nullptr, MakeWav, nullptr},
    // Internet radio: no extensions and no probe (OpenFile never offers it a path); OpenUrl opens it.
    {kSourceStream, {}, nullptr, nullptr, MakeStream, StreamEqualizer},
};

}  // namespace

// The table is built on the first call and shared by later ones, so the reference stays good for
// the rest of the run.
const FormatTable& BuiltInFormats() {
    // Decoder plug-ins come from the program's own folder only.
    static const FormatTable table{kFormats, GenreName, LoadProgramPlugins};
    return table;
}

std::vector<std::u16string> FormatExtensions(const FormatTable& table) {
    std::vector<std::u16string> out;
    // Follows table order and keeps duplicates. The built-in table gives rmp, mp3, mp2, mpa, ogg,
    // wav; the stream row adds nothing.
    for (const SourceFormat& f : table.rows)
        for (const FormatExtension& e : f.extensions) out.emplace_back(e.extension);
    return out;
}

// Shorthand for the overload that takes a table; the device factory is moved along, not copied.
std::unique_ptr<PlayerEngine> CreatePlayer(WaveOutput::DeviceFactory factory) {
    return CreatePlayer(BuiltInFormats(), std::move(factory));
}

}  // namespace tl
