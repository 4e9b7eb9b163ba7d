/*
 * Passes playback calls to the engine and keeps one extra piece of state, whether a state message
 * is still expected. A successful play sets it; opening, closing, stopping or closing the output
 * clears it and purges the queued state messages.
 */
#include "shell/EnginePlayback.h"

#include "sources/Formats.h"

namespace tl {

void EnginePlayback::DropStateMessages() {
    sink_.RemovePending(WM_PLAYER_STATE);
    running_ = false;
}

bool EnginePlayback::OpenFile(const std::u16string& path) {
    bool ok = engine_.OpenFile(path);
    // The purge follows the engine call, so messages posted while that call ran go too. It happens
    // even when opening failed, leaving nothing marked as running.
    DropStateMessages();
    return ok;
}

bool EnginePlayback::OpenUrl(const std::u16string& url) {
    bool ok = engine_.OpenUrl(url);
    DropStateMessages();
    return ok;
}

void EnginePlayback::Close() {
    engine_.Close();
    DropStateMessages();
}

bool EnginePlayback::Play() {
    bool ok = engine_.Play();
    // A failed start leaves the flag as it was instead of clearing it.
    if (ok) running_ = true;
    return ok;
}

void EnginePlayback::Stop() {
    engine_.Stop();
    DropStateMessages();
}

void EnginePlayback::Pause() { engine_.Pause(); }
bool EnginePlayback::Seek(int64_t ms) {
    const bool ok = engine_.Seek(ms);
    // The observer runs inside this call, after the engine has accepted the seek; a refused one
    // stays silent.
    if (ok && seeked_) seeked_();
    return ok;
}
int64_t EnginePlayback::GetPosition() { return engine_.GetPosition(); }
PlayState EnginePlayback::GetState() { return engine_.GetState(); }
void EnginePlayback::GetFormatInfo(TrackFormatInfo& out) { engine_.GetFormatInfo(out); }

bool EnginePlayback::GetTags(TrackTagInfo& out) { return engine_.GetTags(out); }

bool EnginePlayback::ReadFileTags(const std::u16string& path, TrackTagInfo& out) {
    return engine_.ReadFileTags(path, out);
}

bool EnginePlayback::GetStreamTitle(std::u16string& out) { return engine_.GetStreamTitle(out); }

void EnginePlayback::CloseOutputDevice() {
    engine_.CloseOutputDevice();
    DropStateMessages();
}

void EnginePlayback::ApplyOutputSettings() {
    engine_.SetOutputOptions(settings_.output);
    // Refused while a stream is connected; the next call while stopped hands them over.
    engine_.SetStreamingOptions(settings_.StreamingOptionsForEngine());
}

std::vector<std::u16string> EnginePlayback::FormatExtensions() { return tl::FormatExtensions(engine_.Formats()); }

}  // namespace tl
