// The plug-in's table: FLAC, Opus, M4A and AAC files decoded into the player's own buffers, so
// the equaliser and the effects apply. It includes nothing of the player but the table header.
//
// Threads: the player calls open, close and seek on its user-interface thread and start, decode
// and stop on its decode thread; one lock keeps the open file whole across them. The tag and
// playable-file questions open the file apart and need no lock.
#include <climits>
#include <memory>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

#include "plugins/av/AvDecoder.h"
#include "plugins/av/AvTags.h"
#include "plugins/common/PluginPath.h"
#include "sources/other/DecoderPlugin.h"

namespace tlav {

namespace {

struct FileType {
    const char* extension;
    const char* description;
};
// Never a type the player plays itself or another plug-in's.
constexpr FileType kTypes[] = {
    {"flac", "FLAC audio"},
    {"opus", "Opus audio"},
    {"m4a", "MPEG-4 audio"},
    {"aac", "AAC audio"},
};

std::mutex g_lock;
std::unique_ptr<AvDecoder> g_file;   // [g_lock] the open file

// A path of one of our types; any other is refused before anything is read.
bool Declared(const char16_t* path) {
    const std::u16string ext = tlplugin::LowerExtension(path);
    for (const FileType& t : kTypes) {
        std::u16string mine;
        for (const char* c = t.extension; *c; ++c) mine += static_cast<char16_t>(*c);
        if (ext == mine) return true;
    }
    return false;
}

int32_t Init() {
    // Damaged files are normal input here: what libav would say about them goes nowhere.
    av_log_set_level(AV_LOG_QUIET);
    return 1;
}

int32_t Shutdown() {
    std::lock_guard lock(g_lock);
    g_file.reset();
    return 1;
}

int32_t GetFlags() { return PLUGIN_FILE | PLUGIN_SEEKABLE | PLUGIN_TAGS; }

int32_t GetName(char16_t* name) {
    tlplugin::CopyAscii("Tunelume FLAC, Opus and AAC decoder", name, DECODER_PLUGIN_TEXT_CHARS);
    return 1;
}

int32_t SetEqualizer(const PluginEqualizer*) { return 1; }   // the player's own equaliser applies
int32_t Configure(void*) { return 0; }                        // nothing to set

int32_t GetExtensionCount() { return static_cast<int32_t>(std::size(kTypes)); }

int32_t GetExtension(int32_t index, char16_t* extension, char16_t* description) {
    if (index < 0 || index >= GetExtensionCount()) return 0;
    if (extension) tlplugin::CopyAscii(kTypes[index].extension, extension, DECODER_PLUGIN_TEXT_CHARS);
    if (description) tlplugin::CopyAscii(kTypes[index].description, description, DECODER_PLUGIN_TEXT_CHARS);
    return 1;
}

int32_t CanOpen(const char16_t* path) {
    if (!Declared(path)) return 0;
    return AvDecoder::Open(tlplugin::NativePath(path)) ? 1 : 0;
}

int32_t Open(const char16_t* path, PluginFormat* format) {
    std::lock_guard lock(g_lock);
    g_file.reset();
    if (!format || !Declared(path)) return 0;
    std::unique_ptr<AvDecoder> d = AvDecoder::Open(tlplugin::NativePath(path));
    if (!d) return 0;
    const AvFormatInfo& info = d->Info();
    format->channels = info.channels;
    format->sampleRate = info.sampleRate;
    format->bitsPerSample = 16;
    format->bitrateKbps = info.kbps;
    format->durationMs = static_cast<int32_t>(info.durationMs);
    g_file = std::move(d);
    return 1;
}

int32_t Seek(int32_t ms) {
    std::lock_guard lock(g_lock);
    if (!g_file) return -1;
    if (ms == -1) return static_cast<int32_t>(std::min<int64_t>(g_file->PositionMs(), INT32_MAX));
    if (ms < 0) return -1;
    const int64_t reached = g_file->Seek(ms);
    return reached < 0 ? -1 : static_cast<int32_t>(std::min<int64_t>(reached, INT32_MAX));
}

int32_t Start() {
    std::lock_guard lock(g_lock);
    return g_file ? 1 : 0;
}

int32_t Decode(PluginWaveHeader* out) {
    std::lock_guard lock(g_lock);
    if (!g_file || !out || !out->data) return -1;
    uint32_t written = 0;
    const AvDecoder::Step step = g_file->Decode(static_cast<uint8_t*>(out->data), out->length, written);
    out->recorded = written;
    if (step == AvDecoder::Step::kError) return -1;
    return step == AvDecoder::Step::kEnd ? 1 : 0;
}

int32_t Stop() { return 1; }   // the position stays; the player seeks to 0 itself

int32_t Close() {
    std::lock_guard lock(g_lock);
    g_file.reset();
    return 1;
}

int32_t GetStreamTags(TrackTagInfo* tags) {
    std::lock_guard lock(g_lock);
    if (!g_file || !tags) return 0;
    return ReadTags(g_file->Container(), *tags) ? 1 : 0;
}

int32_t GetFileTags(const char16_t* path, TrackTagInfo* tags) {
    if (!tags || !Declared(path)) return 0;
    const std::unique_ptr<AvInput> in = AvInput::Open(tlplugin::NativePath(path));
    return in && ReadTags(in->Context(), *tags) ? 1 : 0;
}

// Files only: radio streams are the player's own.
int32_t OpenStream(const uint8_t*, int32_t, PluginFormat*) { return 0; }
int32_t DecodeStream(const uint8_t*, int32_t, int32_t* consumed, PluginWaveHeader*) {
    if (consumed) *consumed = 0;
    return -1;
}
int32_t CloseStream() { return 1; }

DecoderPlugin g_table = {
    DECODER_PLUGIN_VERSION,
    DECODER_PLUGIN_TYPE,
    0,
    Init,
    Shutdown,
    GetFlags,
    GetName,
    SetEqualizer,
    Configure,
    GetExtensionCount,
    GetExtension,
    CanOpen,
    Open,
    Seek,
    Start,
    Decode,
    Stop,
    Close,
    GetStreamTags,
    GetFileTags,
    OpenStream,
    DecodeStream,
    CloseStream,
};

}  // namespace

}  // namespace tlav

extern "C" __attribute__((visibility("default"))) DecoderPlugin* mapGetDecoder(void) { return &tlav::g_table; }
