// Orrindec: the WMA decoder plug-in. It decodes nothing itself: a GStreamer playbin opens and
// plays the file through its own audio sink, so toward the player it is a seekable file plug-in
// that renders the sound itself, reports a fixed nominal format, answers position and seek from
// the pipeline, and reports the end of the media or an error through decode.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <gst/gst.h>

#include "plugins/common/PluginPath.h"
#include "plugins/wma/Playbin.h"
#include "plugins/wma/PluginText.h"
#include "sources/other/DecoderPlugin.h"

namespace orrindec {

namespace {

constexpr int32_t kFlags = PLUGIN_FILE | PLUGIN_SEEKABLE | PLUGIN_SELF_RENDER;
constexpr auto kOpenWait = std::chrono::milliseconds(3000);
// decode waits this long for the play state to change before it reports "more", so the
// engine's loop of empty buffers does not spin while the pipeline plays.
constexpr auto kDecodeWait = std::chrono::milliseconds(10);

Playbin& Player() {
    static Playbin player;
    return player;
}

int32_t Init() {
    const char* sink = std::getenv("TUNELUME_GST_SINK");
    return Player().Start(sink != nullptr ? sink : "") ? 1 : 0;
}

int32_t Shutdown() {
    Player().Shutdown();
    return 1;
}

int32_t GetFlags() { return kFlags; }

int32_t GetName(char16_t* name) {
    if (name == nullptr) return 0;
    tlplugin::CopyAscii("Tunelume WMA plug-in", name, DECODER_PLUGIN_TEXT_CHARS);
    return 1;
}

int32_t SetEqualizer(const PluginEqualizer*) { return 0; }
int32_t Configure(void*) { return 0; }
int32_t GetExtensionCount() { return 1; }

int32_t GetExtension(int32_t index, char16_t* extension, char16_t* description) {
    if (index != 0) return 0;
    if (extension != nullptr) tlplugin::CopyAscii("wma", extension, DECODER_PLUGIN_TEXT_CHARS);
    if (description != nullptr) tlplugin::CopyAscii("WMA Files (*.wma)", description, DECODER_PLUGIN_TEXT_CHARS);
    return 1;
}

int32_t CanOpen(const char16_t* path) { return HasWmaExtension(path) ? 1 : 0; }

// The format is nominal: the pipeline plays the file itself, so only the duration is the file's.
int32_t Open(const char16_t* path, PluginFormat* format) {
    if (!HasWmaExtension(path) || !Player().Running()) return 0;
    const std::string native = tlplugin::NativePath(path);
    // A file that is not there is refused at once instead of after the whole wait.
    struct stat info;
    if (native.empty() || stat(native.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return 0;
    gchar* uri = gst_filename_to_uri(native.c_str(), nullptr);
    if (uri == nullptr) return 0;
    const int32_t durationMs = Player().Load(uri, kOpenWait);
    g_free(uri);
    if (format != nullptr) {
        format->channels = 2;
        format->sampleRate = 44100;
        format->bitsPerSample = 16;
        format->bitrateKbps = 128;
        format->durationMs = durationMs;
    }
    return 1;
}

int32_t Seek(int32_t positionMs) {
    if (positionMs == -1) return Player().PositionMs();
    return Player().Seek(positionMs) ? positionMs : -1;
}

int32_t Start() { return Player().Play() ? 1 : 0; }

// The sound goes out through the pipeline: the buffer is left empty.
int32_t Decode(PluginWaveHeader*) { return Player().State(kDecodeWait); }

int32_t Stop() {
    Player().Pause();
    return 1;
}

int32_t Close() {
    Player().Unload();
    return 1;
}

int32_t GetStreamTags(TrackTagInfo* tags) {
    if (tags == nullptr) return 0;
    const MediaTags found = Player().Tags();
    tlplugin::CopyUtf8(found.title.c_str(), tags->title, TRACK_TAG_CHARS);
    tlplugin::CopyUtf8(found.artist.c_str(), tags->artist, TRACK_TAG_CHARS);
    tlplugin::CopyUtf8(found.album.c_str(), tags->album, TRACK_TAG_CHARS);
    return found.title.empty() && found.artist.empty() && found.album.empty() ? 0 : 1;
}

// Tags of a file that is not open would need a pipeline of their own; the plug-in does not
// announce PLUGIN_TAGS, so it says plainly that it filled nothing.
int32_t GetFileTags(const char16_t*, TrackTagInfo*) { return 0; }

int32_t OpenStream(const uint8_t*, int32_t, PluginFormat*) { return 0; }
int32_t DecodeStream(const uint8_t*, int32_t, int32_t*, PluginWaveHeader*) { return -1; }
int32_t CloseStream() { return 0; }

}  // namespace

}  // namespace orrindec

extern "C" __attribute__((visibility("default"))) DecoderPlugin* mapGetDecoder(void) {
    using namespace orrindec;
    static DecoderPlugin table;
    table.version = DECODER_PLUGIN_VERSION;
    table.type = DECODER_PLUGIN_TYPE;
    table.reserved = 0;
    table.init = &Init;
    table.shutdown = &Shutdown;
    table.getFlags = &GetFlags;
    table.getName = &GetName;
    table.setEqualizer = &SetEqualizer;
    table.configure = &Configure;
    table.getExtensionCount = &GetExtensionCount;
    table.getExtension = &GetExtension;
    table.canOpen = &CanOpen;
    table.open = &Open;
    table.seek = &Seek;
    table.start = &Start;
    table.decode = &Decode;
    table.stop = &Stop;
    table.close = &Close;
    table.getStreamTags = &GetStreamTags;
    table.getFileTags = &GetFileTags;
    table.openStream = &OpenStream;
    table.decodeStream = &DecodeStream;
    table.closeStream = &CloseStream;
    return &table;
}
