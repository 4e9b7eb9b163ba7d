/*
 * Looks up each tag under a list of alternative keys and writes what it finds into the player's
 * record: text as UTF-16, year and track as numbers. Every lookup goes through Find, so an empty
 * value counts as absent, and a field without a match is left as the caller set it.
 */
#include "plugins/av/AvTags.h"

#include <climits>

extern "C" {
#include <libavformat/avformat.h>
}

#include "plugins/common/PluginPath.h"

namespace tlav {

namespace {

// The first of the keys found in the file's tags or in its audio stream's (keys in any case).
const char* Find(const AVFormatContext* c, std::initializer_list<const char*> keys) {
    // Each key is tried in the file and its audio streams before the next one, so a stream's
    // artist wins over a file-level album_artist.
    for (const char* key : keys) {
        if (const AVDictionaryEntry* e = av_dict_get(c->metadata, key, nullptr, 0); e && e->value && *e->value)
            return e->value;
        for (unsigned i = 0; i < c->nb_streams; ++i) {
            const AVStream* st = c->streams[i];
            if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
            if (const AVDictionaryEntry* e = av_dict_get(st->metadata, key, nullptr, 0); e && e->value && *e->value)
                return e->value;
        }
    }
    return nullptr;
}

// N comes from the destination array, so the copy is bounded by that field's own size.
template <size_t N>
bool Text(const AVFormatContext* c, std::initializer_list<const char*> keys, char16_t (&out)[N]) {
    const char* v = Find(c, keys);
    if (!v) return false;
    tlplugin::CopyUtf8(v, out, N);
    return true;
}

}  // namespace

int32_t LeadingNumber(const char* text) {
    if (!text) return 0;
    while (*text == ' ') ++text;
    int64_t n = 0;
    bool any = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        any = true;
        n = n * 10 + (*text - '0');
        // Checked at each digit, so n cannot overflow its 64 bits; 2147483648 gives 0.
        if (n > INT32_MAX) return 0;
    }
    return any ? static_cast<int32_t>(n) : 0;
}

bool ReadTags(const AVFormatContext* c, TrackTagInfo& tags) {
    if (!c) return false;
    bool any = false;
    any |= Text(c, {"title"}, tags.title);
    any |= Text(c, {"artist", "album_artist", "performer"}, tags.artist);
    any |= Text(c, {"album"}, tags.album);
    any |= Text(c, {"comment", "description"}, tags.comment);
    any |= Text(c, {"genre"}, tags.genre);
    if (const char* y = Find(c, {"date", "year"})) {
        // A value without a leading number stores 0 and still counts as found.
        tags.year = LeadingNumber(y);
        any = true;
    }
    if (const char* t = Find(c, {"track", "tracknumber"})) {
        tags.track = LeadingNumber(t);
        any = true;
    }
    return any;
}

}  // namespace tlav
