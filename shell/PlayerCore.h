#pragma once
// The toolkit-free half of the player window: it owns the engine, the settings, the lyrics
// document and the playlist, takes the engine's posted messages, and runs the start-up and exit
// steps. The Qt window and the headless front end are two faces on this one core; each gives it
// the MessageSink its messages arrive through and reads them back on its own thread.
//
// User-interface thread only. The engine's threads only post to the sink.
#include <memory>
#include <string>
#include <vector>

#include "engine/PlayerEngine.h"
#include "lyrics/LyricsDocument.h"
#include "playlist/Playlist.h"
#include "settings/MainSettings.h"
#include "settings/RegistryFile.h"
#include "shell/DocumentLyrics.h"
#include "shell/EnginePlayback.h"

namespace tl {

class PlayerCore {
public:
    // factory: the audio device for the engine (empty: the TUNELUME_AUDIO choice).
    PlayerCore(MessageSink& sink, WaveOutput::DeviceFactory factory = {});
    ~PlayerCore();
    PlayerCore(const PlayerCore&) = delete;
    PlayerCore& operator=(const PlayerCore&) = delete;

    // Reads the registry file and hands the engine its part of the settings.
    void LoadSettings();

    // With paths: the command-list hand-off (the playlist is replaced and playback starts).
    // Without: the default playlist and the resume point.
    void Start(const std::vector<std::u16string>& paths);
    bool StartedFromDefaultPlaylist() const { return startedFromDefault_; }

    // One message taken from the sink. Returns true when it was a WM_PLAYER_STATE.
    bool HandleMessage(const PostedMessage& message);

    struct ExitOptions {
        // A one-off run keeps the user's default playlist and resume point as they were.
        bool keepDefaultPlaylist = false;
        // Write the settings file only when a setting differs from what was loaded.
        bool saveOnlyWhenChanged = false;
    };
    // The exit steps: resume values, the player closed, the default playlist and the settings
    // saved. Runs once; later calls do nothing.
    void Exit(const ExitOptions& options);

    PlayerEngine& Engine() { return *engine_; }
    Playlist& List() { return playlist_; }
    LyricsDocument& Lyrics() { return lyrics_; }
    MainSettings& Settings() { return settings_; }
    EnginePlayback& Playback() { return playback_; }

private:
    MessageSink& sink_;
    std::unique_ptr<PlayerEngine> engine_;
    MainSettings settings_;
    MainSettings loaded_;         // as read at start, to tell whether anything changed
    RegistryFile registry_;
    LyricsDocument lyrics_;
    EnginePlayback playback_;
    DocumentLyrics lyricsPort_;
    Playlist playlist_;
    bool startedFromDefault_ = false;
    bool exited_ = false;
};

}  // namespace tl
