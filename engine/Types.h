#pragma once
// Records shared by the engine, the sources, the settings and the user interface. Several cross
// the plug-in boundary, so their layout is fixed (plain 32-bit fields, no padding surprises).
#include <cstdint>
#include <string>

// Lower layers own these; engine users get them from here as before.
#include "effects/EffectTypes.h"
#include "platform/WaveHeader.h"

namespace tl {

enum SourceType : int32_t {
    kSourceNone = 0,
    kSourceMpeg = 1,
    kSourceOgg = 2,
    kSourceWav = 3,
    kSourcePlugin = 4,
    kSourceStream = 5,
};

enum PlayState : int32_t {
    kStopped = 0,
    kPlaying = 1,
    kPaused = 2,
    kPreparing = 3,
};

enum StreamPhase : int32_t {
    kPhaseNone = 0,
    kPhaseUrlAccepted = 1,
    kPhaseConnecting = 2,
    kPhaseBuffering = 3,
    kPhaseStreaming = 4,
};

// Posted notifications.
constexpr uint32_t WM_PLAYER_STATE = 0x2B11;   // wParam PlayState, lParam 1 on error
constexpr uint32_t WM_PLAYER_LEVEL = 0x2B12;   // wParam left 0..100, lParam right 0..100
constexpr uint32_t WM_STREAM_TITLE = 0x5221;   // wParam const char16_t* title

struct StreamFormat {
    int32_t version = 0;        // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5, 0 other
    int32_t layer = 0;          // 1..3, 0 other
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t kbps = 0;
    int32_t frameBytes = 0;
    int32_t samplesPerFrame = 0;
};

struct TrackFormatInfo {
    int32_t version = 0;
    int32_t layer = 0;
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t kbps = 0;
    int32_t durationMs = 0;
};

constexpr int kTagChars = 255;
struct TrackTagInfo {
    char16_t title[kTagChars] = {};
    char16_t artist[kTagChars] = {};
    char16_t album[kTagChars] = {};
    char16_t comment[kTagChars] = {};
    char16_t genre[kTagChars] = {};
    int32_t year = 0;
    int32_t track = 0;
};
static_assert(sizeof(TrackTagInfo) == 2560, "tag record layout");

struct OutputOptions {
    int32_t decodePriority = 2;
    int32_t bufferMs = 500;
    int32_t prebufferPercent = 10;
    int32_t scanCompletely = 0;
    int32_t fade = 0;
    int32_t suppressZeroSamples = 0;
    int32_t alwaysOpenDevice = 0;
};

// What SetStreamingOptions takes: the stream client's block pool (2 KB blocks), how many must be
// filled before a stream plays, the proxy and the user agent. Not part of the plug-in boundary.
struct StreamingOptions {
    int32_t blockCount = 32;
    int32_t prebufferCount = 16;
    int32_t useProxy = 0;
    std::u16string proxy;          // "host:port", optionally with "http://" in front
    std::u16string userAgent = u"Unknown";
};

}  // namespace tl
