// A hostile file through the FLAC, Opus and AAC plug-in's table as the player drives it: the
// playable test and the file's tags, open, the open file's tags, decoding into bounded buffers, a
// seek the fuzzer picks, more decoding, the position, close. The first input byte picks the file
// type (its low two bits) and the seek target (the rest); the other bytes are the file, written
// to a scratch file as the plug-in only reads real files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "sources/other/DecoderPlugin.h"

namespace {

// Decode calls per pass: a long (or endlessly repeating) file is not played to its end here.
constexpr int kMaxDecodes = 400;

std::string ScratchFolder() {
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string t = std::string(base && *base ? base : "/tmp") + "/tl-avfuzz-XXXXXX";
        if (!mkdtemp(t.data())) std::abort();
        return t;
    }();
    return dir;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

int DecodeSome(const DecoderPlugin& t, std::vector<uint8_t>& buffer, uint32_t length) {
    int r = 0;
    for (int i = 0; i < kMaxDecodes && r == 0; ++i) {
        PluginWaveHeader h{};
        h.data = buffer.data();
        h.length = length;
        r = t.decode(&h);
        if (h.recorded > h.length) std::abort();   // written past what it was given
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DecoderPlugin* table = [] {
        DecoderPlugin* t = mapGetDecoder();
        t->init();
        return t;
    }();
    if (size < 1) return 0;
    static const char* const kExts[] = {"flac", "opus", "m4a", "aac"};
    const std::string path = ScratchFolder() + "/input." + kExts[data[0] & 3];
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    } else {
        return 0;
    }
    const std::u16string wide = Wide(path);
    const DecoderPlugin& t = *table;

    TrackTagInfo tags{};
    t.getFileTags(wide.c_str(), &tags);
    t.canOpen(wide.c_str());
    PluginFormat format{};
    if (t.open(wide.c_str(), &format)) {
        t.getStreamTags(&tags);
        // Odd lengths too: the plug-in writes whole frames only.
        std::vector<uint8_t> buffer(4099);
        const uint32_t length = 1000 + (data[0] >> 2) * 49;
        if (t.start()) {
            DecodeSome(t, buffer, length);
            const int32_t target = (data[0] >> 2) * 97;
            t.seek(target);
            t.seek(-1);
            DecodeSome(t, buffer, length);
            t.stop();
            t.seek(0);
        }
        t.close();
    }
    std::remove(path.c_str());
    return 0;
}
