// The control surface. Every operation runs on the user-interface thread and, unless it is a plain
// getter, under the engine lock. Seek and Pause take the decoder lock inside it so that they never
// land in the middle of the decode thread's read or of its buffer pipeline.
#include "engine/PlayerEngine.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>
#include <system_error>

#include "engine/Source.h"

namespace tl {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;

WaveOutput::DeviceFactory DefaultFactory(WaveOutput::DeviceFactory factory) {
    if (factory) return factory;
    return [choice = AudioDeviceChoiceFromEnv()] { return MakeAudioDevice(choice); };
}
}  // namespace

PlayerEngine::PlayerEngine(const FormatTable& formats, WaveOutput::DeviceFactory factory)
    : formats_(formats), core_(DefaultFactory(std::move(factory))) {
    int bufferMs = 500;
    bool alwaysOpen = false, fade = false;
    core_.output.GetParams(bufferMs, alwaysOpen, fade);
    core_.options.bufferMs = bufferMs;
    core_.options.fade = fade ? 1 : 0;
    core_.options.alwaysOpenDevice = alwaysOpen ? 1 : 0;
    AddBuiltinSources();
    if (formats_.loadPlugins) plugins_ = formats_.loadPlugins(core_);
    core_.plugins = plugins_.get();
}

// The built-in sources in the order OpenFile offers them a path (decoder plug-ins come before all
// of them). The first that accepts becomes the open source.
void PlayerEngine::AddBuiltinSources() {
    for (const SourceFormat& f : formats_.rows) {
        if (!f.make) continue;
        std::unique_ptr<Source> s = f.make(core_);
        if (!s) continue;
        if (f.setEqualizer) f.setEqualizer(*s, equalizer_);
        builtins_.push_back({&f, std::move(s)});
    }
}

PlayerEngine::~PlayerEngine() {
    Close();
    core_.output.Close();
    // Shut down and unloaded in load order, after the device is closed.
    core_.plugins = nullptr;
    plugins_.reset();
}

void PlayerEngine::SetNotifyWindow(MessageSink* sink) {
    LockGuard g(engineLock_);
    core_.SetSink(sink);
}

bool PlayerEngine::OpenFile(const std::u16string& path) {
    LockGuard g(engineLock_);
    Close();
    core_.atTrackStart.store(true, kRelaxed);
    auto tryOpen = [&](Source& s) {
        core_.ForgetTrack();
        if (!s.Open(path)) return false;
        if (!core_.ready) {   // accepted without telling its format: nothing to open a device with
            s.Close();
            core_.file.Close();
            return false;
        }
        source_ = &s;
        return true;
    };
    // Decoder plug-ins first, then the built-in sources.
    if (plugins_ && tryOpen(plugins_->FileSource())) return true;
    for (auto& b : builtins_) {
        if (b.format->type == kSourceStream) continue;   // addresses go through OpenUrl
        if (tryOpen(*b.source)) return true;
    }
    core_.ForgetTrack();
    return false;
}

void PlayerEngine::Close() {
    LockGuard g(engineLock_);
    Stop();
    if (plugins_) plugins_->FileSource().Close();
    for (auto& b : builtins_) b.source->Close();
    core_.file.Close();
    source_ = nullptr;
    core_.ForgetTrack();
    core_.streamPhase.store(kPhaseNone, kRelaxed);
    core_.ForgetStreamTitle();
}

void PlayerEngine::ReapFinishedThread() {
    // Only called while the state is Stopped: the thread, if any, is past its last step.
    if (decodeThread_.joinable()) decodeThread_.join();
}

bool PlayerEngine::Play() {
    LockGuard g(engineLock_);
    if (!source_) return false;
    const int32_t st = core_.state.load(kRelaxed);
    if (st == kPaused) {
        Pause();
        return true;
    }
    if (st != kStopped) return false;
    ReapFinishedThread();
    core_.stopRequested.store(false, kRelaxed);
    core_.stream.Rearm();
    core_.SetStreamError({});
    threadDone_.Reset();
    // Preparing is set here rather than by the thread, so a second Play cannot start a second
    // thread before the first has announced itself.
    core_.ChangeState(kPreparing);
    try {
        decodeThread_ = std::thread([this] { DecodeThread(); });
    } catch (const std::system_error&) {
        threadDone_.Set();
        core_.ChangeState(kStopped, true);
        return false;
    }
    return true;
}

void PlayerEngine::Stop() {
    LockGuard g(engineLock_);
    if (decodeThread_.joinable()) {
        core_.stopRequested.store(true, kRelaxed);
        // Ends a stream's connection attempt or wait for data at once.
        core_.stream.Abort();
        // The reset wakes a decode thread that waits for a free buffer. It is repeated while
        // waiting, so a buffer queued just after a reset cannot leave the thread blocked.
        do {
            core_.output.Reset();
        } while (!threadDone_.WaitFor(std::chrono::milliseconds(20)));
        decodeThread_.join();
    }
    core_.ClearPlaybackFields();
    Seek(0);
}

void PlayerEngine::Pause() {
    LockGuard g(engineLock_);
    const int32_t type = core_.sourceType.load(kRelaxed);
    if (type < kSourceMpeg || type > kSourcePlugin) return;
    LockGuard d(core_.decoderLock);
    const int32_t st = core_.state.load(kRelaxed);
    if (st == kPlaying) {
        core_.ChangeState(kPaused);
        core_.output.Pause();
        core_.awaitingPrebuffer.store(false, kRelaxed);
    } else if (st == kPaused) {
        if (core_.output.AllQueued())
            core_.output.Resume();
        else
            core_.awaitingPrebuffer.store(true, kRelaxed);
        core_.ChangeState(kPlaying);
    }
}

bool PlayerEngine::Seek(int64_t ms) {
    LockGuard g(engineLock_);
    LockGuard d(core_.decoderLock);
    if (!source_) return false;
    if (ms < 0) ms = 0;
    if (ms >= GetDuration()) return false;
    if (core_.sourceType.load(kRelaxed) == kSourceStream) return false;
    const int rate = core_.format.sampleRate;
    if (rate <= 0) return false;
    const auto frame = static_cast<int64_t>(static_cast<double>(rate) * static_cast<double>(ms) * 0.001);
    const std::optional<int64_t> landed = source_->Seek(frame);
    if (!landed) return false;   // a failed seek changes nothing
    core_.SeekLanded(*landed);
    return true;
}

bool PlayerEngine::SeekForward(int64_t ms) {
    LockGuard g(engineLock_);
    if (!source_) return false;
    return Seek(GetPosition() + ms);
}

bool PlayerEngine::SeekBackward(int64_t ms) {
    LockGuard g(engineLock_);
    if (!source_) return false;
    return Seek(GetPosition() - ms);
}

int64_t PlayerEngine::GetPosition() {
    LockGuard g(engineLock_);
    const int rate = core_.format.sampleRate;
    if (!source_ || rate <= 0) return 0;
    // A source that plays the sound itself knows where it is; stopped, the base is the answer.
    if (core_.selfRendering && core_.state.load(kRelaxed) != kStopped)
        if (const std::optional<int64_t> ms = source_->RenderedPositionMs()) return *ms;
    double samples = static_cast<double>(core_.positionBase.load(kRelaxed));
    if (core_.state.load(kRelaxed) != kStopped) samples += static_cast<double>(core_.output.PlayedSamples());
    return static_cast<int64_t>(samples * 1000.0 / rate);
}

int64_t PlayerEngine::GetDuration() {
    LockGuard g(engineLock_);
    const int rate = core_.format.sampleRate;
    if (!source_ || rate <= 0) return 0;
    return static_cast<int64_t>(static_cast<double>(core_.totalSamples) / rate * 1000.0);
}

PlayState PlayerEngine::GetState() const {
    return static_cast<PlayState>(core_.state.load(kRelaxed));
}

SourceType PlayerEngine::GetSourceType() const {
    return static_cast<SourceType>(core_.sourceType.load(kRelaxed));
}

void PlayerEngine::GetFormatInfo(TrackFormatInfo& out) {
    LockGuard g(engineLock_);
    if (!source_) return;
    out.version = core_.format.version;
    out.layer = core_.format.layer;
    out.channels = core_.format.channels;
    out.sampleRate = core_.format.sampleRate;
    out.kbps = core_.format.kbps;
    out.durationMs = static_cast<int32_t>(std::min<int64_t>(GetDuration(), INT32_MAX));
}

bool PlayerEngine::SetOutputOptions(const OutputOptions& o) {
    LockGuard g(engineLock_);
    if (core_.state.load(kRelaxed) != kStopped) return false;
    if (o.prebufferPercent < 0 || o.prebufferPercent > 100) return false;
    ReapFinishedThread();   // the options are read by the decode thread
    int bufferMs = 0;
    bool alwaysOpen = false, fade = false;
    core_.output.GetParams(bufferMs, alwaysOpen, fade);
    if (o.bufferMs != bufferMs || (o.fade != 0) != fade || (o.alwaysOpenDevice != 0) != alwaysOpen) {
        core_.output.Close();
        if (!core_.output.SetParams(o.bufferMs, o.alwaysOpenDevice != 0, o.fade != 0)) return false;
    }
    core_.options = o;
    return true;
}

void PlayerEngine::GetOutputOptions(OutputOptions& out) {
    LockGuard g(engineLock_);
    out = core_.options;
}

void PlayerEngine::SetLevelMetering(bool on) {
    LockGuard g(engineLock_);
    core_.output.SetLevelMetering(on);
}

bool PlayerEngine::GetLevelMetering() {
    LockGuard g(engineLock_);
    return core_.output.GetLevelMetering();
}

void PlayerEngine::CloseOutputDevice() {
    LockGuard g(engineLock_);
    if (core_.state.load(kRelaxed) != kStopped) Stop();
    ReapFinishedThread();
    core_.output.Close();
}

void PlayerEngine::GetBufferInfo(uint32_t& audioTotal, uint32_t& audioUsed, uint32_t& streamTotal,
                                 uint32_t& streamUsed) {
    LockGuard g(engineLock_);
    core_.output.GetBufferInfo(audioTotal, audioUsed);
    core_.stream.BufferInfo(streamTotal, streamUsed);
}

void PlayerEngine::SetVolume(uint32_t volume) {
    LockGuard g(engineLock_);
    core_.output.SetVolume(volume);
}

uint32_t PlayerEngine::GetVolume() {
    LockGuard g(engineLock_);
    return core_.output.GetVolume();
}

std::unique_ptr<PlayerEngine> CreatePlayer(const FormatTable& formats, WaveOutput::DeviceFactory factory) {
    return std::make_unique<PlayerEngine>(formats, std::move(factory));
}

void DestroyPlayer(std::unique_ptr<PlayerEngine>& engine) {
    engine.reset();
}

}  // namespace tl
