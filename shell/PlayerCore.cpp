/*
 * Joins the engine, settings, lyrics and playlist into one object. Engine events land in events_,
 * the front end takes them out and gives them back to HandleEvent, and the playlist then reacts,
 * reaching the engine through playback_. LoadSettings and each successful save refresh loaded_,
 * the copy Exit compares with to tell whether anything changed.
 */
#include "shell/PlayerCore.h"

#include <algorithm>
#include <climits>

#include "platform/Paths.h"
#include "platform/Tick.h"
#include "settings/PluginExtensions.h"
#include "settings/PluginExtensionsEngine.h"
#include "settings/UrlHistory.h"
#include "sources/Formats.h"

namespace tl {

// Members are built in the order the class declares them, so the queue, engine, settings and
// lyrics must stay declared ahead of the ports and playlist that take references to them.
PlayerCore::PlayerCore(WaveOutput::DeviceFactory factory)
    : engine_(CreatePlayer(std::move(factory))),
      playback_(*engine_, events_, settings_),
      lyricsPort_(lyrics_, settings_),
      playlist_(playback_, lyricsPort_, settings_) {
    engine_->SetNotifyWindow(&events_);
    playlist_.SeedRandom(TickCount());
}

PlayerCore::~PlayerCore() {
    // Whatever happens to the front end, the decode thread is stopped before anything it posts to
    // goes away.
    playback_.Stop();
    // The queue is detached before the engine is destroyed, so that teardown has nowhere to post.
    engine_->SetNotifyWindow(nullptr);
    DestroyPlayer(engine_);
}

void PlayerCore::LoadSettings() {
    registry_.Load();
    settings_.Load(registry_.Data(), *engine_);
    // Rebuilt from the plug-ins at every load: the file chooser, folder adding and associations
    // take it from the settings.
    SetPluginExtensions(DeclaredPluginExtensions(*engine_));
    // Copied last, so the plug-in list just rebuilt is in both copies and does not count as a
    // change.
    loaded_ = settings_;
}

bool PlayerCore::SaveSettingsNow() {
    EnsureFolder(ConfigFolder());
    // A failed save leaves loaded_ as it was, so Exit still sees the difference and writes again.
    if (!settings_.Save(registry_, *engine_)) return false;
    loaded_ = settings_;
    return true;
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

void PlayerCore::HandleEvent(const EngineEvent& event) {
    const auto* s = std::get_if<StateChanged>(&event);
    if (!s) return;
    // Must come before OnPlayerState: the playlist may answer a stop by starting the next entry,
    // and clearing the running state afterwards would hit that new track.
    if (s->state == kStopped) playback_.StoppedMessageTaken();
    playlist_.OnPlayerState(s->state, s->error);
}

PlayState PlayerCore::State() const { return engine_->GetState(); }
int64_t PlayerCore::Position() { return engine_->GetPosition(); }
int64_t PlayerCore::Duration() { return engine_->GetDuration(); }
uint32_t PlayerCore::Volume() { return engine_->GetVolume(); }
void PlayerCore::SetVolume(uint32_t volume) { engine_->SetVolume(volume); }

void PlayerCore::SetDrawPeek(bool on) {
    settings_.drawPeek = on ? 1 : 0;
    engine_->SetLevelMetering(on);
}

TrackFormatInfo PlayerCore::FormatInfo() {
    TrackFormatInfo f;
    engine_->GetFormatInfo(f);
    return f;
}

std::vector<std::u16string> PlayerCore::BuiltInExtensions() const { return FormatExtensions(engine_->Formats()); }

std::vector<AudioType> PlayerCore::AudioTypes() const {
    std::vector<AudioType> out;
    // One result per extension, so a format with three extensions gives three types sharing its
    // row's place in the order.
    for (const SourceFormat& f : engine_->Formats().rows)
        for (const FormatExtension& e : f.extensions) out.push_back({std::u16string(e.extension), std::string(e.mimeType)});
    return out;
}

std::vector<OfferedType> PlayerCore::OfferedFileTypes() const {
    return OfferedTypes(AudioTypes(), settings_.pluginExtensions);
}

Associations PlayerCore::FileAssociations(AssociationPlaces places) {
    return Associations(registry_, std::move(places), AudioTypes());
}

void PlayerCore::SetPluginExtensions(const std::vector<std::u16string>& declared) {
    settings_.pluginExtensions = BuildPluginExtensionList(declared, BuiltInExtensions());
}

std::optional<std::u16string> PlayerCore::AcceptTypedUrl(std::u16string_view typed) {
    EnsureFolder(ConfigFolder());
    return tl::AcceptTypedUrl(registry_, typed);
}

void PlayerCore::Exit(const ExitOptions& options) {
    if (exited_) return;
    // Set before the steps run, so a call arriving during them returns at once.
    exited_ = true;
    // Taken while the player is still open, since closing it gives up the position to resume from.
    if (!options.keepDefaultPlaylist) playlist_.RecordResumePoint();
    playlist_.ClosePlayer();
    // A default playlist that could not be read is not overwritten with the current list.
    if (!options.keepDefaultPlaylist && settings_.saveDefPlayList == 1 &&
        !playlist_.DefaultPlaylistUnreadable()) {
        EnsureFolder(DataFolder());
        playlist_.SavePlaylist(DefaultPlaylistPath());
    }
    if (options.saveOnlyWhenChanged && settings_.SameValues(loaded_)) return;
    SaveSettingsNow();
}

int PlayerCore::StreamBufferPercent() {
    StreamingOptions o;
    engine_->GetStreamingOptions(o);
    // Guards the division below. With a pre-buffer of 8, a fill of 3 gives 300 / 8 = 37, and a
    // fill of 10 gives 125, clamped to 100.
    if (o.prebufferCount <= 0) return 0;
    return std::clamp(engine_->GetStreamBufferFill() * 100 / o.prebufferCount, 0, 100);
}

}  // namespace tl
