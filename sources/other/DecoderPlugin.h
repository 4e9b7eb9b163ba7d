#ifndef TUNELUME_DECODER_PLUGIN_H
#define TUNELUME_DECODER_PLUGIN_H
/* The binary interface between the player and a decoder plug-in: a shared library in the
 * program's own folder that exports mapGetDecoder (C linkage) returning a DecoderPlugin table.
 * This header is all a plug-in includes of the player; it is plain C and C++ alike, and every
 * size and offset below is asserted, because both sides are built apart.
 *
 * Ownership: the table belongs to the plug-in and stays valid and unchanged while its library is
 * loaded. Every record handed in (paths, 260-character text buffers, PluginFormat, TrackTagInfo,
 * the buffer header) belongs to the player; the plug-in writes it only during the call. No
 * exception crosses this boundary.
 *
 * Threads (what the player guarantees):
 *  - mapGetDecoder, init, getFlags, shutdown: the thread that builds and destroys the engine.
 *  - getName, configure, getExtensionCount, getExtension, canOpen, getFileTags, getStreamTags,
 *    setEqualizer: the user-interface thread.
 *  - open, close, seek(-1): the user-interface thread inside the engine lock; seek with a target
 *    also inside the decoder lock, so it never overlaps decode. seek(-1) may overlap decode.
 *  - start, decode, stop, openStream, decodeStream, closeStream: the engine's decode thread
 *    (decode inside the decoder lock).
 * A plug-in with a thread of its own makes these cross-thread calls safe itself.
 *
 * One playback of an open file: start, decode once per output buffer until it ends, stop. start
 * plays on from the current position (the start of the file after open); stop halts and keeps
 * the position. When a playback ends, or the user stops, the player calls stop and then, for a
 * PLUGIN_SEEKABLE plug-in, seek(0), so the next start begins at the top. A PLUGIN_SELF_RENDER
 * plug-in is paused with stop and resumed with start (both on the decode thread), and decode is
 * not called while it is paused. */
#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <assert.h>
#include <uchar.h>
#endif

#ifdef __cplusplus
#define DECODER_PLUGIN_ASSERT(cond, what) static_assert(cond, what)
extern "C" {
#else
#define DECODER_PLUGIN_ASSERT(cond, what) _Static_assert(cond, what)
#endif

/* The table's fixed values and the entry's name. */
#define DECODER_PLUGIN_VERSION 257
#define DECODER_PLUGIN_TYPE 2
#define DECODER_PLUGIN_ENTRY "mapGetDecoder"
/* Characters in every text buffer the player hands in, the terminator included. */
#define DECODER_PLUGIN_TEXT_CHARS 260

/* Flag bits returned by getFlags (read once, right after the plug-in is accepted). */
enum {
    PLUGIN_FILE = 0x1,             /* offered local files: open; canOpen in the playable test */
    PLUGIN_STREAM = 0x2,           /* offered radio streams: openStream, decodeStream */
    PLUGIN_OWN_EQ = 0x4,           /* gets setEqualizer; the player applies no preamp to its PCM */
    PLUGIN_SEEKABLE = 0x8,         /* seek is called; without it every seek fails */
    PLUGIN_TAGS = 0x10,            /* getFileTags and getStreamTags are called */
    PLUGIN_SELF_RENDER = 0x10000000 /* plays the sound itself; position from seek(-1) */
};

/* What open reports (openStream fills the first four only). The player clears it before each
 * call, so a field the plug-in cannot tell reads 0. */
typedef struct PluginFormat {
    int32_t channels;
    int32_t sampleRate;     /* Hz */
    int32_t bitsPerSample;
    int32_t bitrateKbps;
    int32_t durationMs;     /* 0: unknown (the player then refuses seeks) */
} PluginFormat;

/* The player's tag record, unchanged: five zero-terminated UTF-16 strings of 255 characters,
 * then year and track number. The player clears it before handing it in. */
#define TRACK_TAG_CHARS 255
typedef struct TrackTagInfo {
    char16_t title[TRACK_TAG_CHARS];
    char16_t artist[TRACK_TAG_CHARS];
    char16_t album[TRACK_TAG_CHARS];
    char16_t comment[TRACK_TAG_CHARS];
    char16_t genre[TRACK_TAG_CHARS];
    int32_t year;
    int32_t track;
} TrackTagInfo;

/* A copy of the player's equaliser record (31 is neutral for preamp and every band). */
typedef struct PluginEqualizer {
    int32_t enabled;
    int32_t preamp;
    int32_t bands[10];
} PluginEqualizer;

/* The output buffer header handed to decode and decodeStream: eight fields in the order of a
 * wave header, pointers pointer-sized and counts 32-bit. On entry data points at `length`
 * writable bytes and `recorded` is 0; the plug-in writes interleaved little-endian PCM from data
 * on and sets `recorded` (at most `length`). The other fields are the player's; leave them. */
typedef struct PluginWaveHeader {
    void* data;
    uint32_t length;
    uint32_t recorded;
    uintptr_t user;
    uint32_t flags;
    uint32_t loops;
    void* next;
    uintptr_t reserved;
} PluginWaveHeader;

/* 23 pointer-sized slots. Integer results are 32-bit signed. Every operation must be non-null;
 * a table with a null operation is refused. */
typedef struct DecoderPlugin {
    intptr_t version;     /* 0: DECODER_PLUGIN_VERSION */
    intptr_t type;        /* 1: DECODER_PLUGIN_TYPE */
    intptr_t reserved;    /* 2: 0, never read */
    int32_t (*init)(void);                                        /* 3: result ignored */
    int32_t (*shutdown)(void);                                    /* 4: result ignored */
    int32_t (*getFlags)(void);                                    /* 5: PLUGIN_* bits */
    int32_t (*getName)(char16_t* name);                           /* 6: 260 characters */
    int32_t (*setEqualizer)(const PluginEqualizer* settings);     /* 7: PLUGIN_OWN_EQ only */
    int32_t (*configure)(void* parentWindow);                     /* 8: own settings */
    int32_t (*getExtensionCount)(void);                           /* 9 */
    /* 10: nonzero when entry `index` exists; the extension without a dot ("wma"). */
    int32_t (*getExtension)(int32_t index, char16_t* extension, char16_t* description);
    int32_t (*canOpen)(const char16_t* path);                     /* 11: playable test only */
    int32_t (*open)(const char16_t* path, PluginFormat* format);  /* 12: nonzero on success */
    /* 13: position reached in ms or -1; given -1, the current position without moving. */
    int32_t (*seek)(int32_t positionMs);
    int32_t (*start)(void);                                       /* 14: 0 fails the playback */
    int32_t (*decode)(PluginWaveHeader* out);                     /* 15: 0 more, 1 end, -1 error */
    int32_t (*stop)(void);                                        /* 16: end of one playback */
    int32_t (*close)(void);                                       /* 17: forget the open file */
    int32_t (*getStreamTags)(TrackTagInfo* tags);                 /* 18: tags of the open file */
    int32_t (*getFileTags)(const char16_t* path, TrackTagInfo* tags);  /* 19: nonzero: filled */
    /* 20: nonzero when the plug-in takes the stream starting with these bytes. They are not
     * handed to decodeStream again: a plug-in keeps what it needs of them. The player's output
     * runs at 16 bits per sample for streams, whatever bitsPerSample says. */
    int32_t (*openStream)(const uint8_t* bytes, int32_t count, PluginFormat* format);
    /* 21: consumes from bytes (sets *consumed), writes PCM to out; 0 more, 1 end, -1 error. */
    int32_t (*decodeStream)(const uint8_t* bytes, int32_t count, int32_t* consumed,
                            PluginWaveHeader* out);
    int32_t (*closeStream)(void);                                 /* 22 */
} DecoderPlugin;

/* The one export: the table, or null to decline. */
typedef DecoderPlugin* (*MapGetDecoderFunc)(void);
DecoderPlugin* mapGetDecoder(void);

/* --- layout checks: the same on every build of either side */
#define DECODER_PLUGIN_SLOT (sizeof(intptr_t))
DECODER_PLUGIN_ASSERT(sizeof(int32_t (*)(void)) == sizeof(intptr_t), "operations fill one slot");
DECODER_PLUGIN_ASSERT(sizeof(DecoderPlugin) == 23 * DECODER_PLUGIN_SLOT, "23 slots");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, version) == 0 * DECODER_PLUGIN_SLOT, "slot 0");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, type) == 1 * DECODER_PLUGIN_SLOT, "slot 1");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, reserved) == 2 * DECODER_PLUGIN_SLOT, "slot 2");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, init) == 3 * DECODER_PLUGIN_SLOT, "slot 3");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, shutdown) == 4 * DECODER_PLUGIN_SLOT, "slot 4");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, getFlags) == 5 * DECODER_PLUGIN_SLOT, "slot 5");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, getName) == 6 * DECODER_PLUGIN_SLOT, "slot 6");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, setEqualizer) == 7 * DECODER_PLUGIN_SLOT, "slot 7");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, configure) == 8 * DECODER_PLUGIN_SLOT, "slot 8");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, getExtensionCount) == 9 * DECODER_PLUGIN_SLOT, "slot 9");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, getExtension) == 10 * DECODER_PLUGIN_SLOT, "slot 10");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, canOpen) == 11 * DECODER_PLUGIN_SLOT, "slot 11");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, open) == 12 * DECODER_PLUGIN_SLOT, "slot 12");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, seek) == 13 * DECODER_PLUGIN_SLOT, "slot 13");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, start) == 14 * DECODER_PLUGIN_SLOT, "slot 14");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, decode) == 15 * DECODER_PLUGIN_SLOT, "slot 15");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, stop) == 16 * DECODER_PLUGIN_SLOT, "slot 16");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, close) == 17 * DECODER_PLUGIN_SLOT, "slot 17");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, getStreamTags) == 18 * DECODER_PLUGIN_SLOT, "slot 18");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, getFileTags) == 19 * DECODER_PLUGIN_SLOT, "slot 19");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, openStream) == 20 * DECODER_PLUGIN_SLOT, "slot 20");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, decodeStream) == 21 * DECODER_PLUGIN_SLOT, "slot 21");
DECODER_PLUGIN_ASSERT(offsetof(DecoderPlugin, closeStream) == 22 * DECODER_PLUGIN_SLOT, "slot 22");

DECODER_PLUGIN_ASSERT(sizeof(PluginFormat) == 20, "five 32-bit fields");
DECODER_PLUGIN_ASSERT(offsetof(PluginFormat, channels) == 0, "channels");
DECODER_PLUGIN_ASSERT(offsetof(PluginFormat, sampleRate) == 4, "sampleRate");
DECODER_PLUGIN_ASSERT(offsetof(PluginFormat, bitsPerSample) == 8, "bitsPerSample");
DECODER_PLUGIN_ASSERT(offsetof(PluginFormat, bitrateKbps) == 12, "bitrateKbps");
DECODER_PLUGIN_ASSERT(offsetof(PluginFormat, durationMs) == 16, "durationMs");

DECODER_PLUGIN_ASSERT(sizeof(char16_t) == 2, "UTF-16 code units");
DECODER_PLUGIN_ASSERT(sizeof(TrackTagInfo) == 2560, "tag record");
DECODER_PLUGIN_ASSERT(offsetof(TrackTagInfo, title) == 0, "title");
DECODER_PLUGIN_ASSERT(offsetof(TrackTagInfo, artist) == 510, "artist");
DECODER_PLUGIN_ASSERT(offsetof(TrackTagInfo, album) == 1020, "album");
DECODER_PLUGIN_ASSERT(offsetof(TrackTagInfo, comment) == 1530, "comment");
DECODER_PLUGIN_ASSERT(offsetof(TrackTagInfo, genre) == 2040, "genre");
DECODER_PLUGIN_ASSERT(offsetof(TrackTagInfo, year) == 2552, "year");
DECODER_PLUGIN_ASSERT(offsetof(TrackTagInfo, track) == 2556, "track");

DECODER_PLUGIN_ASSERT(sizeof(PluginEqualizer) == 48, "equaliser record");
DECODER_PLUGIN_ASSERT(offsetof(PluginEqualizer, enabled) == 0, "enabled");
DECODER_PLUGIN_ASSERT(offsetof(PluginEqualizer, preamp) == 4, "preamp");
DECODER_PLUGIN_ASSERT(offsetof(PluginEqualizer, bands) == 8, "bands");

/* 32 bytes with 32-bit pointers, 48 with 64-bit ones. */
#define DECODER_PLUGIN_PTR (sizeof(void*))
DECODER_PLUGIN_ASSERT(offsetof(PluginWaveHeader, data) == 0, "data");
DECODER_PLUGIN_ASSERT(offsetof(PluginWaveHeader, length) == DECODER_PLUGIN_PTR, "length");
DECODER_PLUGIN_ASSERT(offsetof(PluginWaveHeader, recorded) == DECODER_PLUGIN_PTR + 4, "recorded");
DECODER_PLUGIN_ASSERT(offsetof(PluginWaveHeader, user) == DECODER_PLUGIN_PTR + 8, "user");
DECODER_PLUGIN_ASSERT(offsetof(PluginWaveHeader, flags) == 2 * DECODER_PLUGIN_PTR + 8, "flags");
DECODER_PLUGIN_ASSERT(offsetof(PluginWaveHeader, loops) == 2 * DECODER_PLUGIN_PTR + 12, "loops");
DECODER_PLUGIN_ASSERT(offsetof(PluginWaveHeader, next) == 2 * DECODER_PLUGIN_PTR + 16, "next");
DECODER_PLUGIN_ASSERT(offsetof(PluginWaveHeader, reserved) == 3 * DECODER_PLUGIN_PTR + 16, "reserved");
DECODER_PLUGIN_ASSERT(sizeof(PluginWaveHeader) == 4 * DECODER_PLUGIN_PTR + 16, "buffer header");

#ifdef __cplusplus
}  /* extern "C" */
#endif

#endif /* TUNELUME_DECODER_PLUGIN_H */
