// A decoder plug-in for the host tests, built by the test suite in several variants (PLUGIN_VARIANT)
// and driven by a settings file beside the library: for "x.so" the file "x.cfg", read when the
// entry is called. Every call it receives is appended to "x.log" (and to the folder's "all.log"), so a test (or a player run in a
// child process) can see what the host called and in which order. It includes only the table
// header, as a real plug-in does.
//
// Settings, one "key=value" a line:
//   flags        the flag set (decimal or 0x hex)
//   name         the display name
//   ext          an extension entry "ext|description" (repeatable, in order)
//   accept       open and canOpen take paths ending in this text, in any case (default ".tlt")
//   channels rate bits kbps duration   what open reports (defaults 2 44100 16 128 1000)
//   frames       PCM frames the file holds (default: duration's worth)
//   value        the sample value written (default 1000; 8-bit: 128 + value / 256)
//   endAtOnce    decode returns 1 on its first call, having recorded nothing
//   failAfter    decode returns -1 once this many calls succeeded
//   startFails   start returns 0
//   seekResult   seek with a target returns this instead of the target
//   position     seek(-1) returns this (default: the frames decoded, in ms)
//   title, artist   tags (getFileTags and getStreamTags fill them when set)
//   streamBits   bits openStream reports (it accepts bytes starting with "TLST"; the printable
//                text after the mark, up to a NUL, is logged with the call as the stream's label)
//   laterChannels laterRate   what openStream reports once it accepted a stream before (a
//                station that comes back in another format); default as the first
//   streamExact  decodeStream copies the input to the output as PCM and reports what it did
//                (without it, it claims 100 bytes more of each than it had)
//   streamFailAfter  decodeStream returns -1 once this many calls succeeded
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "sources/other/DecoderPlugin.h"

namespace {

struct Settings {
    int32_t flags = PLUGIN_FILE | PLUGIN_SEEKABLE;
    std::string name = "Test plug-in";
    std::vector<std::pair<std::string, std::string>> exts;
    std::string accept = ".tlt";
    int32_t channels = 2, rate = 44100, bits = 16, kbps = 128, duration = 1000;
    long long frames = -1;
    int value = 1000;
    bool endAtOnce = false, startFails = false;
    long failAfter = -1;
    bool hasSeekResult = false;
    int32_t seekResult = 0;
    bool hasPosition = false;
    int32_t position = 0;
    std::string title, artist;
    int32_t streamBits = 16;
    bool streamExact = false;
    long streamFailAfter = -1;
    int32_t laterChannels = 0, laterRate = 0;
};

std::mutex g_lock;
Settings g_settings;
std::string g_base;           // the library's path without ".so"
long long g_framePos = 0;     // next frame decode writes
long g_decodes = 0;
long g_streamDecodes = 0;
long g_streamOpens = 0;       // streams accepted since the entry was called
int32_t g_streamChannels = 0; // of the stream accepted last
bool g_open = false;

std::string Narrow(const char16_t* s) {
    std::string out;
    for (; s && *s; ++s) out += *s < 128 ? static_cast<char>(*s) : '?';
    return out;
}

void Widen(const std::string& s, char16_t* out, size_t room) {
    size_t i = 0;
    for (; i + 1 < room && i < s.size(); ++i) out[i] = static_cast<unsigned char>(s[i]);
    out[i] = 0;
}

// Its own log, and the folder's "all.log" where every plug-in's lines meet in call order.
void Log(const std::string& line) {
    if (g_base.empty()) return;
    if (FILE* f = std::fopen((g_base + ".log").c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
    const size_t slash = g_base.rfind('/');
    if (slash == std::string::npos) return;
    if (FILE* f = std::fopen((g_base.substr(0, slash) + "/all.log").c_str(), "a")) {
        std::fprintf(f, "%s: %s\n", g_base.substr(slash + 1).c_str(), line.c_str());
        std::fclose(f);
    }
}

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
    if (tail.empty() || s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) !=
            std::tolower(static_cast<unsigned char>(tail[i])))
            return false;
    return true;
}

void LoadSettings() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&LoadSettings), &info) || !info.dli_fname) return;
    std::string path = info.dli_fname;
    if (path.size() > 3) path.resize(path.size() - 3);
    g_base = path;
    g_settings = Settings{};
    g_streamOpens = 0;
    FILE* f = std::fopen((g_base + ".cfg").c_str(), "r");
    if (!f) return;
    char line[512];
    Settings& s = g_settings;
    while (std::fgets(line, sizeof line, f)) {
        std::string l = line;
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        const size_t eq = l.find('=');
        if (eq == std::string::npos) continue;
        const std::string k = l.substr(0, eq), v = l.substr(eq + 1);
        const long long n = std::strtoll(v.c_str(), nullptr, 0);
        if (k == "flags") s.flags = static_cast<int32_t>(n);
        else if (k == "name") s.name = v;
        else if (k == "ext") {
            const size_t bar = v.find('|');
            s.exts.emplace_back(v.substr(0, bar), bar == std::string::npos ? "" : v.substr(bar + 1));
        } else if (k == "accept") s.accept = v;
        else if (k == "channels") s.channels = static_cast<int32_t>(n);
        else if (k == "rate") s.rate = static_cast<int32_t>(n);
        else if (k == "bits") s.bits = static_cast<int32_t>(n);
        else if (k == "kbps") s.kbps = static_cast<int32_t>(n);
        else if (k == "duration") s.duration = static_cast<int32_t>(n);
        else if (k == "frames") s.frames = n;
        else if (k == "value") s.value = static_cast<int>(n);
        else if (k == "endAtOnce") s.endAtOnce = n != 0;
        else if (k == "failAfter") s.failAfter = static_cast<long>(n);
        else if (k == "startFails") s.startFails = n != 0;
        else if (k == "seekResult") { s.hasSeekResult = true; s.seekResult = static_cast<int32_t>(n); }
        else if (k == "position") { s.hasPosition = true; s.position = static_cast<int32_t>(n); }
        else if (k == "title") s.title = v;
        else if (k == "artist") s.artist = v;
        else if (k == "streamBits") s.streamBits = static_cast<int32_t>(n);
        else if (k == "streamExact") s.streamExact = n != 0;
        else if (k == "streamFailAfter") s.streamFailAfter = static_cast<long>(n);
        else if (k == "laterChannels") s.laterChannels = static_cast<int32_t>(n);
        else if (k == "laterRate") s.laterRate = static_cast<int32_t>(n);
    }
    std::fclose(f);
}

long long TotalFrames() {
    const Settings& s = g_settings;
    return s.frames >= 0 ? s.frames : static_cast<long long>(s.duration) * s.rate / 1000;
}

int32_t Init() { std::lock_guard<std::mutex> g(g_lock); Log("init"); return 1; }
int32_t Shutdown() { std::lock_guard<std::mutex> g(g_lock); Log("shutdown"); return 1; }
int32_t GetFlags() { std::lock_guard<std::mutex> g(g_lock); Log("getFlags"); return g_settings.flags; }

int32_t GetName(char16_t* name) {
    std::lock_guard<std::mutex> g(g_lock);
    Widen(g_settings.name, name, DECODER_PLUGIN_TEXT_CHARS);
    return 1;
}

int32_t SetEqualizer(const PluginEqualizer* e) {
    std::lock_guard<std::mutex> g(g_lock);
    Log("setEqualizer " + std::to_string(e->enabled) + " " + std::to_string(e->preamp) + " " +
        std::to_string(e->bands[0]) + " " + std::to_string(e->bands[9]));
    return 1;
}

int32_t Configure(void*) { return 1; }

int32_t GetExtensionCount() {
    std::lock_guard<std::mutex> g(g_lock);
    return static_cast<int32_t>(g_settings.exts.size());
}

int32_t GetExtension(int32_t index, char16_t* ext, char16_t* desc) {
    std::lock_guard<std::mutex> g(g_lock);
    if (index < 0 || static_cast<size_t>(index) >= g_settings.exts.size()) return 0;
    Widen(g_settings.exts[static_cast<size_t>(index)].first, ext, DECODER_PLUGIN_TEXT_CHARS);
    Widen(g_settings.exts[static_cast<size_t>(index)].second, desc, DECODER_PLUGIN_TEXT_CHARS);
    return 1;
}

int32_t CanOpen(const char16_t* path) {
    std::lock_guard<std::mutex> g(g_lock);
    Log("canOpen " + Narrow(path));
    return EndsWithNoCase(Narrow(path), g_settings.accept) ? 1 : 0;
}

int32_t Open(const char16_t* path, PluginFormat* f) {
    std::lock_guard<std::mutex> g(g_lock);
    const std::string p = Narrow(path);
    // The host clears the record: anything else here is the host's fault.
    const bool cleared = f->channels == 0 && f->sampleRate == 0 && f->bitsPerSample == 0 &&
                         f->bitrateKbps == 0 && f->durationMs == 0;
    Log(std::string("open ") + p + (cleared ? "" : " (record not cleared)"));
    if (!EndsWithNoCase(p, g_settings.accept)) return 0;
    f->channels = g_settings.channels;
    f->sampleRate = g_settings.rate;
    f->bitsPerSample = g_settings.bits;
    f->bitrateKbps = g_settings.kbps;
    f->durationMs = g_settings.duration;
    g_framePos = 0;
    g_decodes = 0;
    g_open = true;
    return 1;
}

int32_t PositionMs() {
    return g_settings.rate > 0 ? static_cast<int32_t>(g_framePos * 1000 / g_settings.rate) : 0;
}

int32_t Seek(int32_t ms) {
    std::lock_guard<std::mutex> g(g_lock);
    if (ms == -1) {
        const int32_t at = g_settings.hasPosition ? g_settings.position : PositionMs();
        Log("position " + std::to_string(at));
        return at;
    }
    const int32_t reached = g_settings.hasSeekResult ? g_settings.seekResult : ms;
    Log("seek " + std::to_string(ms) + " -> " + std::to_string(reached));
    if (reached >= 0) g_framePos = static_cast<long long>(reached) * g_settings.rate / 1000;
    return reached;
}

int32_t Start() {
    std::lock_guard<std::mutex> g(g_lock);
    Log("start");
    return g_settings.startFails ? 0 : 1;
}

int32_t Decode(PluginWaveHeader* h) {
    std::lock_guard<std::mutex> g(g_lock);
    const Settings& s = g_settings;
    const bool tidy = h->recorded == 0 && h->length > 0 && h->data != nullptr;
    Log(std::string("decode") + (tidy ? "" : " (header not prepared)"));
    if (s.endAtOnce) return 1;
    if (s.failAfter >= 0 && g_decodes >= s.failAfter) return -1;
    ++g_decodes;
    if (s.flags & PLUGIN_SELF_RENDER) return 0;   // plays by itself: nothing for the host
    const int frameBytes = s.channels * s.bits / 8;
    const long long left = TotalFrames() - g_framePos;
    if (left <= 0 || frameBytes <= 0) return 1;
    long long frames = h->length / frameBytes;
    if (frames > left) frames = left;
    auto* out = static_cast<uint8_t*>(h->data);
    for (long long i = 0; i < frames * s.channels; ++i) {
        if (s.bits == 8) {
            out[i] = static_cast<uint8_t>(128 + s.value / 256);
        } else {
            const auto v = static_cast<int16_t>(s.value);
            out[2 * i] = static_cast<uint8_t>(v & 0xFF);
            out[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        }
    }
    h->recorded = static_cast<uint32_t>(frames * frameBytes);
    g_framePos += frames;
    return g_framePos >= TotalFrames() ? 1 : 0;
}

int32_t Stop() { std::lock_guard<std::mutex> g(g_lock); Log("stop"); return 1; }

int32_t Close() {
    std::lock_guard<std::mutex> g(g_lock);
    Log("close");
    g_open = false;
    return 1;
}

void FillTags(TrackTagInfo* t) {
    Widen(g_settings.title, t->title, TRACK_TAG_CHARS);
    Widen(g_settings.artist, t->artist, TRACK_TAG_CHARS);
    t->track = 7;
}

int32_t GetStreamTags(TrackTagInfo* t) {
    std::lock_guard<std::mutex> g(g_lock);
    Log("getStreamTags");
    if (g_settings.title.empty()) return 0;
    FillTags(t);
    return 1;
}

int32_t GetFileTags(const char16_t* path, TrackTagInfo* t) {
    std::lock_guard<std::mutex> g(g_lock);
    const std::string p = Narrow(path);
    Log("getFileTags " + p);
    if (g_settings.title.empty() || !EndsWithNoCase(p, g_settings.accept)) return 0;
    FillTags(t);
    return 1;
}

int32_t OpenStream(const uint8_t* bytes, int32_t count, PluginFormat* f) {
    std::lock_guard<std::mutex> g(g_lock);
    std::string label;
    for (int32_t i = 4; i < count && i < 36 && bytes[i] > ' ' && bytes[i] < 127; ++i)
        label += static_cast<char>(bytes[i]);
    Log("openStream " + std::to_string(count) + (label.empty() ? "" : " " + label));
    if (count < 4 || std::memcmp(bytes, "TLST", 4) != 0) return 0;
    const bool later = g_streamOpens++ > 0;
    f->channels = later && g_settings.laterChannels ? g_settings.laterChannels : g_settings.channels;
    f->sampleRate = later && g_settings.laterRate ? g_settings.laterRate : g_settings.rate;
    g_streamChannels = f->channels;
    f->bitsPerSample = g_settings.streamBits;
    f->bitrateKbps = g_settings.kbps;
    g_streamDecodes = 0;
    return 1;
}

// Copies the input to the output as PCM and reports more consumed and written than it may, to
// prove the host clamps both.
int32_t DecodeStream(const uint8_t* bytes, int32_t count, int32_t* consumed, PluginWaveHeader* h) {
    std::lock_guard<std::mutex> g(g_lock);
    Log("decodeStream " + std::to_string(count));
    if (g_settings.streamFailAfter >= 0 && g_streamDecodes >= g_settings.streamFailAfter) return -1;
    ++g_streamDecodes;
    uint32_t n = static_cast<uint32_t>(count) < h->length ? static_cast<uint32_t>(count) : h->length;
    // Whole 16-bit frames only, as a real decoder delivers them.
    const int32_t channels = g_streamChannels > 0 ? g_streamChannels : g_settings.channels;
    const uint32_t frame = static_cast<uint32_t>(channels > 0 ? channels : 1) * 2;
    if (g_settings.streamExact) n -= n % frame;
    if (n > 0) std::memcpy(h->data, bytes, n);   // an empty call may come with no bytes at all
    if (g_settings.streamExact) {
        *consumed = static_cast<int32_t>(n);
        h->recorded = n;
        return 0;
    }
    *consumed = count + 100;
    h->recorded = h->length + 100;
    return count == 0 ? 1 : 0;
}

int32_t CloseStream() { std::lock_guard<std::mutex> g(g_lock); Log("closeStream"); return 1; }

DecoderPlugin g_table;

DecoderPlugin* Entry() {
    std::lock_guard<std::mutex> g(g_lock);
    LoadSettings();
    Log("mapGetDecoder");
#ifdef PLUGIN_VARIANT_NULL_TABLE
    return nullptr;
#endif
    g_table = DecoderPlugin{};
    g_table.version = DECODER_PLUGIN_VERSION;
    g_table.type = DECODER_PLUGIN_TYPE;
#ifdef PLUGIN_VARIANT_TYPE1
    g_table.type = 1;
#endif
#ifdef PLUGIN_VARIANT_VERSION256
    g_table.version = 256;
#endif
    g_table.init = Init;
    g_table.shutdown = Shutdown;
    g_table.getFlags = GetFlags;
    g_table.getName = GetName;
    g_table.setEqualizer = SetEqualizer;
    g_table.configure = Configure;
    g_table.getExtensionCount = GetExtensionCount;
    g_table.getExtension = GetExtension;
    g_table.canOpen = CanOpen;
    g_table.open = Open;
    g_table.seek = Seek;
    g_table.start = Start;
    g_table.decode = Decode;
    g_table.stop = Stop;
    g_table.close = Close;
    g_table.getStreamTags = GetStreamTags;
    g_table.getFileTags = GetFileTags;
    g_table.openStream = OpenStream;
    g_table.decodeStream = DecodeStream;
    g_table.closeStream = CloseStream;
#ifdef PLUGIN_VARIANT_NULL_DECODE_STREAM
    g_table.decodeStream = nullptr;
#endif
    return &g_table;
}

}  // namespace

#ifndef PLUGIN_VARIANT_NO_ENTRY
extern "C" __attribute__((visibility("default"))) DecoderPlugin* mapGetDecoder(void) { return Entry(); }
#else
// A good table under another name: not a plug-in.
extern "C" __attribute__((visibility("default"))) DecoderPlugin* getDecoder(void) { return Entry(); }
#endif
