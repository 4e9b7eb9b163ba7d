#pragma once
// The engine's playback state and the buffer pipeline every decoded buffer passes through:
// silence trimming, effects, the level message, the device queue and the prebuffer check.
// PlayerEngine owns one; it is the client every source is bound to (engine/DecoderClient.h), and
// the sources see only that side of it.
//
// Flags written by one thread and polled by another are relaxed atomics (word-sized fields on the
// handheld). The decode thread is the only writer of current/bytesFree and samplesSubmitted.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "effects/BassBoost.h"
#include "effects/Chorus3D.h"
#include "effects/DelayEffect.h"
#include "effects/Surround.h"
#include "engine/DecoderClient.h"
#include "engine/FileReader.h"
#include "engine/Types.h"
#include "engine/WaveOutput.h"
#include "platform/Lock.h"
#include "platform/MessageSink.h"
#include "stream/StreamClient.h"

namespace tl {

class PlaybackCore final : public DecoderClient {
public:
    explicit PlaybackCore(WaveOutput::DeviceFactory factory);

    // --- the source's client (see DecoderClient for threads)
    void Ready(const SourceInfo& info) override;
    const OutputOptions& Options() const override { return options; }
    void UpdateLength(int64_t samples) override { totalSamples = samples; }
    FileReader& Input() override { return file; }
    CountedLock& InputLock() override { return decoderLock; }
    DecoderCommand GetCommand() override;
    bool UserPaused() const override { return state.load(std::memory_order_relaxed) == kPaused; }
    PluginSet* Plugins() override { return plugins; }
    void SeekDone() override;
    std::span<uint8_t> GetSpace(uint32_t minBytes) override;
    void Commit(uint32_t bytes) override;
    void Flush() override { SubmitCurrent(); }
    void FlushFilled() override {
        if (current && bytesFree < bufferSize) SubmitCurrent();
    }
    StreamClient& Stream() override { return stream; }
    void SetStreamPhase(StreamPhase phase) override { streamPhase.store(phase, std::memory_order_relaxed); }
    PlayState GetPlayState() const override { return static_cast<PlayState>(state.load(std::memory_order_relaxed)); }
    void SetPlayState(PlayState s) override;
    void StreamFormatKnown(const StreamFormat& f, bool runsEq) override;
    bool OutputStarved() override { return output.IsDrained(); }
    void RestartPrebuffer() override;
    void SetStreamTitle(std::u16string_view title) override;
    void SetStreamError(std::string reason) override;

    // --- owned parts on the audio path
    FileReader file;
    DelayEffect reverb{DelayEffect::kReverb};
    DelayEffect echo{DelayEffect::kEcho};
    Surround surround;
    BassBoost bass;
    Chorus3D chorus;
    WaveOutput output;
    StreamClient stream;
    CountedLock decoderLock;
    PluginSet* plugins = nullptr;       // the engine's, set once after construction

    // --- the open track (written on the user-interface thread while stopped, from Ready)
    StreamFormat format;
    int64_t totalSamples = 0;
    int bitsPerSample = 16;
    bool runsEqualizer = false;
    bool keepChorusOnSeek = false;
    bool selfRendering = false;         // the output carries nothing: never reset, drained or closed for it
    bool ready = false;                 // Ready was called since the last ForgetTrack
    std::atomic<int32_t> sourceType{kSourceNone};
    OutputOptions options;

    // --- per-playback fields
    std::atomic<int64_t> positionBase{0};
    std::atomic<int64_t> samplesSubmitted{0};
    WaveHeader* current = nullptr;      // buffer being filled (decode thread)
    uint32_t bufferSize = 0;
    uint32_t bytesFree = 0;
    std::atomic<bool> endSilence{false};
    std::atomic<bool> seekPending{false};
    std::atomic<bool> awaitingPrebuffer{false};
    std::atomic<bool> atTrackStart{true};
    std::atomic<bool> stopRequested{false};
    std::atomic<int32_t> state{kStopped};
    std::atomic<int32_t> streamPhase{kPhaseNone};

    // The content's own stream title (Ogg streams) and why the last stream failed; any thread.
    std::u16string StreamTitle() const;
    std::string StreamError() const;
    // Close forgets the title; the error stays until the next Play or OpenUrl, so the player can
    // tell why a stream it has closed failed.
    void ForgetStreamTitle();

    // --- equaliser copies used by the PCM preamp
    std::atomic<bool> eqEnabled{false};
    std::atomic<int32_t> preampGain256{256};

    // --- notifications
    void SetSink(MessageSink* sink) {
        sink_.store(sink);
        stream.SetNotifyWindow(sink);
    }
    void Post(uint32_t id, uintptr_t w, intptr_t l);
    // Sets the state and posts WM_PLAYER_STATE when it changed.
    void ChangeState(PlayState s, bool error = false);

    // Forgets the open track's fields (engine, on close).
    void ForgetTrack();
    // The seek the source has landed: first = the first sample kept. User-interface thread,
    // decoder lock held.
    void SeekLanded(int64_t first);

    // --- the decode thread's buffer handling
    // Waits for a free ring buffer and makes it current (bytesFree = bufferSize).
    void TakeFreeBuffer();
    uint8_t* CurrentWritePos() const { return current->data + (bufferSize - bytesFree); }
    // Hands the current buffer with its filled bytes to the pipeline and forgets it.
    void SubmitCurrent();
    // Gives an untouched current buffer back unplayed (end of data), or submits a filled one.
    void SubmitOrReturnCurrent();
    // The buffer pipeline; n valid bytes.
    void SubmitBuffer(WaveHeader* header, uint32_t n);
    // The equaliser preamp on fresh PCM (no-op when the equaliser is off or the gain is 256).
    void ApplyPreamp(uint8_t* data, uint32_t bytes) const;
    // The prebuffer is full (or can fill no further): starts the paused device and goes back to
    // the decode priority. Decode thread, under decoderLock.
    void EndPrebuffer();

    // Forgets the per-playback fields: by the decode thread as its playback ends, or by the
    // engine once no decode thread runs.
    void ClearPlaybackFields();

    // Decode thread priority while the prebuffer fills (below normal).
    static constexpr int kPrefillPriority = 4;

    // Bytes per frame of the open device.
    int FrameBytes() const { return format.channels * bitsPerSample / 8; }

private:
    std::atomic<MessageSink*> sink_{nullptr};
    mutable std::mutex textLock_;   // a leaf: guards the three below
    std::u16string streamTitle_;
    std::string streamError_;
    char16_t titleBuffer_[StreamClient::kTitleChars] = {};   // what the last title message points to
};

}  // namespace tl
