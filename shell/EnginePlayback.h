#pragma once
// The engine behind the playlist's PlaybackPort: every call goes to the one PlayerEngine, and a
// stop the player orders itself drops the WM_PLAYER_STATE messages still queued, so that the
// stopped decode thread's last message is not taken for a finished track.
//
// User-interface thread only (the thread that takes the engine's messages from the sink).
#include <functional>

#include "engine/PlayerEngine.h"
#include "playlist/PlaylistPorts.h"
#include "settings/SettingsStore.h"

namespace tl {

class EnginePlayback : public PlaybackPort {
public:
    EnginePlayback(PlayerEngine& engine, MessageSink& sink, SettingsStore& settings)
        : engine_(engine), sink_(sink), settings_(settings) {}

    bool OpenFile(const std::u16string& path) override;
    bool OpenUrl(const std::u16string& url) override;
    void Close() override;
    bool Play() override;
    void Stop() override;
    void Pause() override;
    bool Seek(int64_t ms) override;
    int64_t GetPosition() override;
    PlayState GetState() override;
    void GetFormatInfo(TrackFormatInfo& out) override;
    bool GetTags(TrackTagInfo& out) override;
    bool ReadFileTags(const std::u16string& path, TrackTagInfo& out) override;
    bool GetStreamTitle(std::u16string& out) override;
    void CloseOutputDevice() override;
    void ApplyOutputSettings() override;
    std::vector<std::u16string> FormatExtensions() override;

    // True from a successful Play until the player stops it or its Stopped message is taken:
    // while it holds, a state message is still to come.
    bool Running() const { return running_; }
    void StoppedMessageTaken() { running_ = false; }
    // Told after each seek the engine accepted, whoever asked for it (a desktop widget shows the
    // jump instead of guessing it from the clock).
    void SetSeekObserver(std::function<void()> seeked) { seeked_ = std::move(seeked); }

private:
    // After the player stopped or closed the engine itself: no state message is to come.
    void DropStateMessages();

    PlayerEngine& engine_;
    MessageSink& sink_;
    SettingsStore& settings_;
    bool running_ = false;
    std::function<void()> seeked_;
};

}  // namespace tl
