#pragma once
// The engine's playback state that the sources share, and the buffer pipeline every decoded
// buffer passes through: silence trimming, effects, the level message, the device queue and the
// prebuffer check. PlayerEngine owns one; each source gets a reference at construction.
//
// Flags written by one thread and polled by another are relaxed atomics (word-sized fields on the
// handheld). The decode thread is the only writer of current/bytesFree and samplesSubmitted.
#include <atomic>
#include <cstdint>
#include <string>

#include "effects/BassBoost.h"
#include "effects/Chorus3D.h"
#include "effects/DelayEffect.h"
#include "effects/Surround.h"
#include "engine/FileReader.h"
#include "engine/Types.h"
#include "engine/WaveOutput.h"
#include "platform/Lock.h"
#include "platform/MessageSink.h"

namespace tl {

class PlaybackCore {
public:
    explicit PlaybackCore(WaveOutput::DeviceFactory factory);

    // --- owned parts on the audio path
    FileReader file;
    DelayEffect reverb{DelayEffect::kReverb};
    DelayEffect echo{DelayEffect::kEcho};
    Surround surround;
    BassBoost bass;
    Chorus3D chorus;
    WaveOutput output;
    CountedLock decoderLock;

    // --- the open track (written on the user-interface thread while stopped)
    std::u16string path;
    StreamFormat format;
    int64_t totalSamples = 0;
    int bitsPerSample = 16;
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

    // --- equaliser copies used by the PCM preamp
    std::atomic<bool> eqEnabled{false};
    std::atomic<int32_t> preampGain256{256};

    // --- notifications
    void SetSink(MessageSink* sink) { sink_.store(sink); }
    void Post(uint32_t id, uintptr_t w, intptr_t l);
    // Sets the state and posts WM_PLAYER_STATE when it changed.
    void ChangeState(PlayState s, bool error = false);

    // --- what sources call from Run
    // Waits for a free ring buffer and makes it current (bytesFree = bufferSize).
    void TakeFreeBuffer();
    uint8_t* CurrentWritePos() const { return current->data + (bufferSize - bytesFree); }
    // Hands the current buffer with its filled bytes to the pipeline and forgets it.
    void SubmitCurrent();
    // The buffer pipeline; n valid bytes.
    void SubmitBuffer(WaveHeader* header, uint32_t n);
    // Rule 6 of the source contract; call under decoderLock. True when a pending seek was handled
    // (the source then resets its own decoder state). keepChorus: the converted-WAV path leaves the
    // 3D chorus alone.
    bool HandlePendingSeek(bool keepChorus = false);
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
};

}  // namespace tl
