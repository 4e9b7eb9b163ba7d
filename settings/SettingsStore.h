#pragma once
// Every persistent option of the player, loaded from the registry when the main window is created
// and written back when it closes (and when the options are applied). The option pages read and
// write the fields directly; the engine-side values are pushed into the engine by Load and read
// back by Save.
//
// Registry values (main key), in the order they are written, with their defaults:
//   effects: "SurroundEnable" 0, "SurroundRate" 25, "3DChorusEnable" 0, "3DChorusRate" 2,
//     "ReverbEnable" 0, "ReverbDelay" 100, "ReverbRate" 20, "EchoEnable" 0, "EchoDelay" 100,
//     "EchoRate" 20, "EqEnable" 0, "Preamp" 31, "EqBank1".."EqBank10" 31, "BassBoost" 0
//   window and playlist: "Window Top Most" 0, "Window Left" (screen width - 238) / 2,
//     "Window Top" (screen height - 80) / 2, "Repeat" 0, "Shuffle" 0, "DrawPeek" 1,
//     "TimeReverse" 0, "SaveDefPlayList" 1, "AddExisting" 0, "Resume" 0, "ResumeTrack" -1,
//     "ResumeTime" 0, "PlayOnStart" 0, "TrayIcon" 1, "ShowBubble" 0, "SearchSubFolders" 0,
//     "ScrollTitle" 0, "LastDir" "", "SkinFile" "", "SleepMinutes" 30, "SleepPowerOff" 1
//   engine output (defaults are the engine's): "OutputBufferLen" 500, "OutputPrebuffer" 10,
//     "OutputFade" 0, "ScanCompletely" 0, "SuppressZeroSamples" 0, "AlwaysOpenDev" 0
//   streaming (defaults are the stream client's): "StreamingBuffer" 32, "StreamingPreBuffer" 16,
//     "StreamingUseProxy" 0, "StreamingProxy" ""
//   lyrics: "UseFolder" 0, "LyricsFolder" "", "LyricsEncode" 0, "LyricsAlign" 1,
//     "LyricsFont" (92-byte record, "System" height -12)
//   this port: "Volume" 0xFFFFFFFF (low word left, high word right), "UiScale" 2
// Texts are read with a limit of 259 characters; a longer one, or a value of the wrong type or
// size, counts as missing. Numbers out of range are used as they are (the option pages clamp).
//
// User-interface thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Types.h"
#include "settings/Bookmarks.h"
#include "settings/LyricsFont.h"
#include "settings/Registry.h"

namespace tl {

class PlayerEngine;
class RegistryFile;

class SettingsStore {
public:
    static constexpr size_t kMaxTextChars = 259;

    explicit SettingsStore(int screenWidth = 240, int screenHeight = 320);
    virtual ~SettingsStore();
    SettingsStore(const SettingsStore&) = default;
    SettingsStore& operator=(const SettingsStore&) = default;

    // --- Engine side (settings engine library).
    // Takes the engine's output options as defaults, reads the registry (ReadFrom) and hands the
    // effects (surround, 3D chorus, reverb, echo, equaliser, bass boost), the level metering, the
    // output options and the volume to the engine, on a first run too. Returns whether the main
    // key existed (false on a first run: every value has its default). The plug-in extension
    // list is set by the owner with BuildPluginExtensionList from what the plug-ins declare.
    bool Load(const Registry& registry, PlayerEngine& engine);
    // Reads the effects, the equaliser, the bass boost and the volume back from the engine,
    // writes every value (WriteTo) and saves the file. False when the file could not be written.
    bool Save(RegistryFile& file, PlayerEngine& engine);

    // --- Registry side, without the engine.
    // Every field to its default (the engine-side ones to the engine's documented defaults).
    virtual void ResetToDefaults();
    // Overwrites each field whose value is present and readable; the others keep what they hold.
    // A missing "LyricsFont" resets the font. Then loads the bookmarks. Returns whether the main
    // key exists.
    virtual bool ReadFrom(const Registry& registry);
    // Writes every value in order, then the bookmarks.
    virtual void WriteTo(Registry& registry) const;

    // The lyrics font: the view builds its font from lyricsFont once HasLyricsFont() holds; a
    // new generation means the record changed and the font must be made again.
    bool HasLyricsFont() const { return lyricsFontReady_; }
    uint32_t LyricsFontGeneration() const { return lyricsFontGeneration_; }
    void RecreateLyricsFont();

    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }

    // --- Saved fields.
    EffectParams surround;         // enabled, rate
    EffectParams chorus3d;         // enabled, rate
    EffectParams reverb;           // enabled, delay, rate
    EffectParams echo;             // enabled, delay, rate
    EqualizerSettings equalizer;   // enabled, preamp, bands (slider values, 31 neutral)
    int32_t bassBoost = 0;
    int32_t windowTopMost = 0;
    int32_t windowLeft = 0;
    int32_t windowTop = 0;
    int32_t repeat = 0;            // 0 none, 1 all, 2 one
    int32_t shuffle = 0;
    int32_t drawPeek = 1;
    int32_t timeReverse = 0;
    int32_t saveDefPlayList = 1;
    int32_t addExisting = 0;
    int32_t resume = 0;
    int32_t resumeTrack = -1;
    int32_t resumeTime = 0;        // ms
    int32_t playOnStart = 0;
    int32_t trayIcon = 1;
    int32_t showBubble = 0;
    int32_t searchSubFolders = 0;
    int32_t scrollTitle = 0;
    std::u16string lastDir;
    std::u16string skinFile;
    int32_t sleepMinutes = 30;
    int32_t sleepPowerOff = 1;
    OutputOptions output;          // decodePriority is not saved
    int32_t streamingBuffer = 32;
    int32_t streamingPreBuffer = 16;
    int32_t streamingUseProxy = 0;
    std::u16string streamingProxy;
    int32_t useFolder = 0;
    std::u16string lyricsFolder;
    int32_t lyricsEncode = 0;
    int32_t lyricsAlign = 1;       // 0 left, 1 centre, 2 right
    LyricsFont lyricsFont;
    uint32_t volume = 0xFFFFFFFF;
    int32_t uiScale = 2;

    // --- Held but not saved with the values above.
    Bookmarks bookmarks;                          // saved in their own sub-key
    std::vector<std::u16string> pluginExtensions; // rebuilt at each load from the plug-ins
    bool sleepTimerRunning = false;

    // The streaming values as the engine takes them, with the player's user agent.
    StreamingOptions StreamingOptionsForEngine() const;

    // The record to compare stores after a round trip (saved fields and bookmarks).
    bool SameValues(const SettingsStore& other) const;

private:
    template <class Store, class Visitor> static void VisitValues(Store& s, Visitor&& v);

    int screenWidth_;
    int screenHeight_;
    bool lyricsFontReady_ = false;
    uint32_t lyricsFontGeneration_ = 0;
};

}  // namespace tl
