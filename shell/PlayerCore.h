#pragma once
// The toolkit-free half of the player window: it owns the engine (built over the format table),
// the settings with the one registry file, the lyrics document and the playlist; it takes the
// engine's events, dispatches the commands and runs the start-up and exit steps. The Qt window
// and the headless front end are two faces on this one core and talk to nothing behind it: they
// take the typed events from it, ask it for position, duration and format, and map their
// actions to command ids.
//
// User-interface thread only. The engine's threads only post to the event queue.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PlayerEngine.h"
#include "lyrics/LyricsDocument.h"
#include "playlist/Playlist.h"
#include "settings/Associations.h"
#include "settings/EffectState.h"
#include "settings/MainSettings.h"
#include "settings/RegistryFile.h"
#include "shell/AbRepeat.h"
#include "shell/DocumentLyrics.h"
#include "shell/EngineEvents.h"
#include "shell/EnginePlayback.h"
#include "shell/SleepTimer.h"

namespace tl {

struct PresetGroups;

class PlayerCore {
public:
    // factory: the audio device for the engine (empty: the TUNELUME_AUDIO choice).
    explicit PlayerCore(WaveOutput::DeviceFactory factory = {});
    ~PlayerCore();
    PlayerCore(const PlayerCore&) = delete;
    PlayerCore& operator=(const PlayerCore&) = delete;

    // Reads the registry file and hands the engine its part of the settings.
    void LoadSettings();
    // Writes every setting to the registry file at once (options applied, URL history). False
    // when the file could not be written.
    bool SaveSettingsNow();
    // The one registry file, for what must write through it at once (URL history, association
    // backups).
    RegistryFile& Registry() { return registry_; }

    // With paths: the command-list hand-off (the playlist is replaced and playback starts).
    // Without: the default playlist and the resume point.
    void Start(const std::vector<std::u16string>& paths);
    bool StartedFromDefaultPlaylist() const { return startedFromDefault_; }

    // --- engine events
    // The next event the engine posted; nullopt when none came within the time.
    std::optional<EngineEvent> TakeEvent(std::chrono::milliseconds timeout) { return events_.Take(timeout); }
    size_t PendingEvents() const { return events_.Size(); }
    // Called with each event on the posting thread (the window posts itself a wake-up).
    void SetEventWakeup(std::function<void()> wake) { events_.SetWakeup(std::move(wake)); }
    // The core's part of an event the front end took: a state change moves the playlist on.
    void HandleEvent(const EngineEvent& event);

    // --- what a front end shows
    PlayState State() const;
    int64_t Position();
    int64_t Duration();
    TrackFormatInfo FormatInfo();
    uint32_t Volume();
    void SetVolume(uint32_t volume);
    bool Seek(int64_t ms) { return playback_.Seek(ms); }
    // Called after every seek the engine accepted (commands, the seek bar, the resume point).
    void SetSeekObserver(std::function<void()> seeked) { playback_.SetSeekObserver(std::move(seeked)); }
    // "DrawPeek", and the engine's level metering with it.
    void SetDrawPeek(bool on);
    // Why the last stream could not play; false when there is no reason to give.
    bool StreamError(std::u16string& out) { return engine_->GetStreamError(out); }
    // The stream's phase (2 connecting, 3 buffering, 4 streaming) and how full its pre-buffer is.
    int StreamPhase() const { return engine_->GetStreamPhase(); }
    int StreamBufferPercent();
    // True from a successful Play until the player stops it or its Stopped event is handled.
    bool Running() const { return playback_.Running(); }
    // How full the audio output's ring and the stream's buffer are, in bytes (zeros when closed).
    void GetBufferInfo(uint32_t& audioTotal, uint32_t& audioUsed, uint32_t& streamTotal, uint32_t& streamUsed) {
        engine_->GetBufferInfo(audioTotal, audioUsed, streamTotal, streamUsed);
    }

    // --- commands
    // Runs a command id (menus, keys, buttons, display taps); selectedRow is the playlist view's
    // selection or -1. False for ids the core does not know.
    bool ExecuteCommand(uint16_t id, int32_t selectedRow = -1);

    // The A-B repeat marks ("Mark A-B", "Mark Sentence" and the position update's check).
    AbRepeat& Marks() { return marks_; }
    // The sleep timer's tick at the tick count `now`: once the time ran out, playback stops (and
    // the output closes with "SleepPowerOff") and the timer disarms. True when it fired.
    bool SleepTick(uint32_t now);
    // Armed: the time counts from `now`. Disarmed: ticks do nothing.
    void ArmSleepTimer(bool armed, uint32_t now);
    bool SleepTimerArmed() const { return sleep_.Armed(); }

    // --- file types
    // The engine's formats as the associations name them, in table order.
    std::vector<AudioType> AudioTypes() const;
    // Every type the associations page offers: the audio types, the playlists, the plug-ins'.
    std::vector<OfferedType> OfferedFileTypes() const;
    // The file associations, writing their backups through the core's registry file.
    Associations FileAssociations(AssociationPlaces places = AssociationPlaces::FromEnvironment());
    // The extensions the plug-ins declare, less the built-in ones, become the settings' list.
    void SetPluginExtensions(const std::vector<std::u16string>& declared);

    // --- sound effects (PlayerCoreEffects.cpp): each call reaches the engine at once, also while
    // playing; the settings read the engine's values back when they are saved.
    EffectState Effects();
    void SetEqualizer(const EqualizerSettings& eq);
    // kind: kEffectReverb, kEffectEcho, kEffectSurround or kEffect3DChorus.
    void SetEffect(int kind, const EffectParams& params);
    void SetBassBoost(int level);
    // A preset file into the engine; false (nothing changed) when it cannot be read or is not
    // version 100.
    bool ReadPreset(const std::u16string& path);
    // The engine's present effects, the chosen groups only, into a preset file.
    bool WritePreset(const std::u16string& path, const PresetGroups& groups);

    // --- the options sheet (PlayerCoreOptions.cpp)
    // The sheet's OK: the values that differ between `opened` (the settings as the sheet opened
    // on them) and `edited` are taken, the engine gets its part (output, streaming, level
    // metering; output options refused while playing wait for the next Play) and the settings file
    // is written at once. False when the file could not be written (the values are kept and
    // written again at exit).
    bool ApplyOptions(const MainSettings& opened, const MainSettings& edited);
    // The same taking every value of `edited`.
    bool ApplyOptions(const MainSettings& edited) { return ApplyOptions(settings_, edited); }
    OutputOptions EngineOutputOptions();
    StreamingOptions EngineStreamingOptions();
    // The decoder plug-ins in load order: their names, and their own settings dialogs (parent:
    // the native window the dialog belongs to, or null).
    std::vector<std::u16string> PluginNames() const;
    bool ConfigurePlugin(int index, void* parentWindow);

    // The Open URL dialog's OK: the address pushed into the history and the registry file written
    // at once. nullopt when the text gives no address.
    std::optional<std::u16string> AcceptTypedUrl(std::u16string_view typed);

    struct ExitOptions {
        // A one-off run keeps the user's default playlist and resume point as they were.
        bool keepDefaultPlaylist = false;
        // Write the settings file only when a setting differs from what was loaded.
        bool saveOnlyWhenChanged = false;
    };
    // The exit steps: resume values, the player closed, the default playlist and the settings
    // saved. Runs once; later calls do nothing.
    void Exit(const ExitOptions& options);

    Playlist& List() { return playlist_; }
    LyricsDocument& Lyrics() { return lyrics_; }
    MainSettings& Settings() { return settings_; }

private:
    void OpenBookmark(int slot);
    std::vector<std::u16string> BuiltInExtensions() const;

    EngineEventQueue events_;
    std::unique_ptr<PlayerEngine> engine_;
    MainSettings settings_;
    MainSettings loaded_;         // as read at start or last saved, to tell whether anything changed
    RegistryFile registry_;
    LyricsDocument lyrics_;
    EnginePlayback playback_;
    DocumentLyrics lyricsPort_;
    Playlist playlist_;
    class MarksPlayer;
    std::unique_ptr<MarksPlayer> marksPlayer_;
    AbRepeat marks_;
    SleepTimer sleep_;
    bool startedFromDefault_ = false;
    bool exited_ = false;
};

}  // namespace tl
