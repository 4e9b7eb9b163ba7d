#include "shell/PlayerCore.h"

#include "platform/Paths.h"
#include "platform/Tick.h"
#include "sources/Formats.h"

namespace tl {

PlayerCore::PlayerCore(MessageSink& sink, WaveOutput::DeviceFactory factory)
    : sink_(sink),
      engine_(CreatePlayer(std::move(factory))),
      playback_(*engine_, sink, settings_),
      lyricsPort_(lyrics_, settings_),
      playlist_(playback_, lyricsPort_, settings_) {
    engine_->SetNotifyWindow(&sink_);
    playlist_.SeedRandom(TickCount());
}

PlayerCore::~PlayerCore() {
    // Whatever happens to the front end, the decode thread is stopped before anything it posts to
    // goes away.
    playback_.Stop();
    engine_->SetNotifyWindow(nullptr);
    DestroyPlayer(engine_);
}

void PlayerCore::LoadSettings() {
    registry_.Load();
    settings_.Load(registry_.Data(), *engine_);
    loaded_ = settings_;
}

void PlayerCore::Start(const std::vector<std::u16string>& paths) {
    if (!paths.empty()) {
        startedFromDefault_ = false;
        playlist_.HandOff(paths);
        return;
    }
    startedFromDefault_ = true;
    playlist_.StartFromDefaultPlaylist(DefaultPlaylistPath());
}

bool PlayerCore::HandleMessage(const PostedMessage& message) {
    if (message.id != WM_PLAYER_STATE) return false;
    auto state = static_cast<PlayState>(message.wParam);
    if (state == kStopped) playback_.StoppedMessageTaken();
    playlist_.OnPlayerState(state, message.lParam == 1);
    return true;
}

void PlayerCore::Exit(const ExitOptions& options) {
    if (exited_) return;
    exited_ = true;
    if (!options.keepDefaultPlaylist) playlist_.RecordResumePoint();
    playlist_.ClosePlayer();
    if (!options.keepDefaultPlaylist && settings_.saveDefPlayList == 1) {
        EnsureFolder(DataFolder());
        playlist_.SavePlaylist(DefaultPlaylistPath());
    }
    if (options.saveOnlyWhenChanged && settings_.SameValues(loaded_)) return;
    EnsureFolder(ConfigFolder());
    settings_.Save(registry_, *engine_);
}

}  // namespace tl
