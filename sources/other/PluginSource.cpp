#include "sources/other/PluginSource.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/Tick.h"

namespace tl {

namespace {
// How long a plug-in that plays the sound itself and records nothing waits between decode calls,
// and how often a paused one looks for the user's resume: its own output paces it, not ours.
constexpr int kSelfRenderPollMs = 10;

static_assert(sizeof(::TrackTagInfo) == sizeof(TrackTagInfo));
static_assert(offsetof(::TrackTagInfo, year) == offsetof(TrackTagInfo, year));
static_assert(offsetof(::TrackTagInfo, track) == offsetof(TrackTagInfo, track));
static_assert(sizeof(PluginEqualizer) == sizeof(EqualizerSettings));

RunResult NoRoom(DecoderClient& client) {
    return client.GetCommand() == DecoderCommand::kStop ? kRunStopped : kRunError;
}

template <size_t N>
void CopyText(const char16_t (&from)[N], char16_t (&to)[N]) {
    std::memcpy(to, from, sizeof to);
    to[N - 1] = 0;   // a plug-in that filled all 255 characters left no terminator
}
}  // namespace

void CopyPluginTags(const ::TrackTagInfo& from, TrackTagInfo& to) {
    CopyText(from.title, to.title);
    CopyText(from.artist, to.artist);
    CopyText(from.album, to.album);
    CopyText(from.comment, to.comment);
    CopyText(from.genre, to.genre);
    to.year = from.year;
    to.track = from.track;
}

bool PluginSource::Open(const std::u16string& path) {
    Close();
    for (size_t i = 0; i < libraries_.size(); ++i) {
        const PluginLibrary& lib = *libraries_[i];
        if (!lib.Has(PLUGIN_FILE)) continue;
        const DecoderPlugin& t = lib.Table();
        PluginFormat f{};
        if (!t.open(path.c_str(), &f)) continue;
        // A bit depth the plug-in cannot tell is taken as the engine's default.
        const int bits = f.bitsPerSample == 0 ? 16 : f.bitsPerSample;
        // A format no output can take would only fail later, at play: refuse it now so the next
        // plug-in or a built-in source gets the file.
        if (f.channels < 1 || f.channels > 8 || f.sampleRate < 1 || f.sampleRate > 768000 ||
            (bits != 8 && bits != 16)) {
            t.close();
            continue;
        }
        current_ = &lib;
        index_ = static_cast<int>(i);
        rate_ = f.sampleRate;
        frameBytes_ = static_cast<uint32_t>(f.channels * bits / 8);

        SourceInfo info;
        info.type = kSourcePlugin;
        info.format.channels = f.channels;
        info.format.sampleRate = f.sampleRate;
        info.format.kbps = f.bitrateKbps;
        info.bitsPerSample = bits;
        info.totalSamples = static_cast<int64_t>(static_cast<double>(static_cast<uint32_t>(f.durationMs)) *
                                                 static_cast<double>(static_cast<uint32_t>(f.sampleRate)) * 0.001);
        info.runsEqualizer = lib.Has(PLUGIN_OWN_EQ);
        info.selfRendering = lib.Has(PLUGIN_SELF_RENDER);
        client_.Ready(info);
        return true;
    }
    return false;
}

void PluginSource::Close() {
    if (current_) current_->Table().close();
    current_ = nullptr;
    index_ = -1;
    rate_ = 0;
    frameBytes_ = 0;
}

bool PluginSource::Tags(TrackTagInfo& out) {
    if (!current_ || !current_->Has(PLUGIN_TAGS)) return false;
    ::TrackTagInfo t{};
    const int32_t r = current_->Table().getStreamTags(&t);
    CopyPluginTags(t, out);
    return r != 0;
}

std::optional<int64_t> PluginSource::RenderedPositionMs() {
    if (!current_ || !current_->Has(PLUGIN_SELF_RENDER)) return std::nullopt;
    const int32_t ms = current_->Table().seek(-1);
    if (ms < 0) return std::nullopt;
    return ms;
}

std::optional<int64_t> PluginSource::Seek(int64_t frame) {
    if (!current_ || !current_->Has(PLUGIN_SEEKABLE) || rate_ <= 0) return std::nullopt;
    // The engine made the frame from milliseconds by truncation: the ceiling gives them back.
    const double exact = static_cast<double>(std::max<int64_t>(frame, 0)) * 1000.0 / rate_;
    const auto ms = static_cast<int64_t>(std::ceil(exact - 1e-6));
    const int32_t reached = current_->Table().seek(static_cast<int32_t>(std::min<int64_t>(ms, INT32_MAX)));
    if (reached < 0) return std::nullopt;
    return static_cast<int64_t>(static_cast<double>(rate_) * static_cast<double>(reached) * 0.001);
}

void PluginSource::Rewind() {
    if (!current_) return;
    const DecoderPlugin& t = current_->Table();
    t.stop();
    // The engine starts the next playback of this file from the top (its position base is 0).
    if (current_->Has(PLUGIN_SEEKABLE)) t.seek(0);
}

// A plug-in that plays the sound itself is halted while the user pauses: nothing else would
// silence it. Seeks meanwhile are taken (the plug-in has moved already). Nothing: play on.
std::optional<RunResult> PluginSource::WaitWhilePaused(const DecoderPlugin& t) {
    t.stop();
    for (;;) {
        {
            LockGuard lock(client_.InputLock());
            const DecoderCommand cmd = client_.GetCommand();
            if (cmd == DecoderCommand::kStop) return kRunStopped;
            if (cmd == DecoderCommand::kSeek) client_.SeekDone();
            if (!client_.UserPaused()) break;
        }
        SleepMs(kSelfRenderPollMs);
    }
    if (!t.start()) return kRunError;
    return std::nullopt;
}

RunResult PluginSource::Run() {
    if (!current_) return kRunError;
    const DecoderPlugin& t = current_->Table();
    const bool selfRendering = current_->Has(PLUGIN_SELF_RENDER);
    if (!t.start()) return kRunError;
    for (;;) {
        if (selfRendering && client_.UserPaused()) {
            if (const std::optional<RunResult> r = WaitWhilePaused(t)) return *r;
        }
        std::span<uint8_t> room = client_.GetSpace(1);
        LockGuard lock(client_.InputLock());
        const DecoderCommand cmd = client_.GetCommand();
        if (cmd == DecoderCommand::kStop) return kRunStopped;
        if (cmd == DecoderCommand::kSeek) {
            client_.SeekDone();   // drops the buffer; the device is reset unless self-rendering
            continue;
        }
        if (cmd == DecoderCommand::kEnd) return kRunEnd;
        if (room.empty()) return NoRoom(client_);

        // A header of our own: the plug-in never sees the ring's links.
        PluginWaveHeader h{};
        h.data = room.data();
        h.length = static_cast<uint32_t>(room.size());
        h.recorded = 0;
        const int32_t r = t.decode(&h);
        lock.Release();
        if (r < 0) return kRunError;

        uint32_t n = std::min<uint32_t>(h.recorded, static_cast<uint32_t>(room.size()));
        if (frameBytes_ > 0) n -= n % frameBytes_;
        client_.Commit(n);   // the preamp, unless the plug-in runs the equaliser
        client_.Flush();     // also an empty one
        if (r == 1) return kRunEnd;
        if (client_.GetCommand() == DecoderCommand::kEnd) return kRunEnd;
        if (n == 0 && selfRendering) SleepMs(kSelfRenderPollMs);
    }
}

}  // namespace tl
