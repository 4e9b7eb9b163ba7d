// The buffer pipeline and the small helpers the sources share. Everything here except Post and
// ChangeState runs on the decode thread; the pipeline holds the decoder lock so that a seek (which
// holds it too) never lands between the decision about a buffer and its queueing.
#include "engine/PlaybackCore.h"

#include <algorithm>
#include <cstring>

#include "platform/ThreadPriority.h"
#include "platform/Tick.h"

namespace tl {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}  // namespace

PlaybackCore::PlaybackCore(WaveOutput::DeviceFactory factory) : output(std::move(factory)) {}

void PlaybackCore::Post(uint32_t id, uintptr_t w, intptr_t l) {
    // Loaded once, so the test and the call use the same pointer even if SetSink changes it in
    // between.
    if (MessageSink* s = sink_.load()) s->Post(id, w, l);
}

void PlaybackCore::ChangeState(PlayState s, bool error) {
    // The exchange hands back the old state in one step, so two threads setting the same state
    // post one message. Repeating a state posts nothing, even with error set.
    const int32_t old = state.exchange(s, kRelaxed);
    if (old != s) Post(WM_PLAYER_STATE, static_cast<uintptr_t>(s), error ? 1 : 0);
}

void PlaybackCore::TakeFreeBuffer() {
    current = output.GetFreeBuffer();
    bytesFree = current ? bufferSize : 0;
}

// Clears the fields before the pipeline runs, since SubmitBuffer takes over the header. With a
// bufferSize of 8192 and 2048 bytes free, 6144 are passed on.
void PlaybackCore::SubmitCurrent() {
    WaveHeader* h = current;
    const uint32_t filled = bufferSize - bytesFree;
    current = nullptr;
    bytesFree = 0;
    if (h) SubmitBuffer(h, filled);
}

void PlaybackCore::ApplyPreamp(uint8_t* data, uint32_t bytes) const {
    if (!eqEnabled.load(kRelaxed)) return;
    const int gain = preampGain256.load(kRelaxed);
    if (gain == 256) return;
    WaveOutput::ApplyGain(data, bytes, bitsPerSample, gain);
}

void PlaybackCore::Ready(const SourceInfo& info) {
    format = info.format;
    totalSamples = info.totalSamples;
    bitsPerSample = info.bitsPerSample;
    runsEqualizer = info.runsEqualizer;
    keepChorusOnSeek = info.keepChorusOnSeek;
    selfRendering = info.selfRendering;
    sourceType.store(info.type, kRelaxed);
    ready = true;
}

// Resets only what describes the track; position, flags and the current buffer are left to
// ClearPlaybackFields.
void PlaybackCore::ForgetTrack() {
    format = StreamFormat{};
    totalSamples = 0;
    bitsPerSample = 16;
    runsEqualizer = false;
    keepChorusOnSeek = false;
    selfRendering = false;
    ready = false;
    sourceType.store(kSourceNone, kRelaxed);
}

// Stop outranks seek, and seek outranks the end. Nothing is cleared here, so a command is repeated
// until SeekDone or ClearPlaybackFields lowers its flag.
DecoderCommand PlaybackCore::GetCommand() {
    if (stopRequested.load(kRelaxed)) return DecoderCommand::kStop;
    if (seekPending.load(kRelaxed)) return DecoderCommand::kSeek;
    if (endSilence.load(kRelaxed)) return DecoderCommand::kEnd;
    return DecoderCommand::kNone;
}

// First half of a seek; SeekDone completes it on the decode thread. From here on SubmitBuffer
// gives back buffers holding data from the old position.
void PlaybackCore::SeekLanded(int64_t first) {
    seekPending.store(true, kRelaxed);
    // What is heard next starts with the kept sample, so the position counts from it.
    positionBase.store(first, kRelaxed);
    if (!selfRendering) output.Reset();
    // A seek to the beginning trims leading silence again and is not faded in.
    atTrackStart.store(first == 0, kRelaxed);
    // The pipeline's position is positionBase plus this count, so both must change together: after
    // a seek to 441000 the sum is 441000 again.
    samplesSubmitted.store(0, kRelaxed);
    // Left set, it would make GetCommand report the end and SubmitBuffer drop the new data.
    endSilence.store(false, kRelaxed);
}

void PlaybackCore::SeekDone() {
    if (!seekPending.load(kRelaxed)) return;
    // A paused player does not start waiting for the prebuffer here.
    if (state.load(kRelaxed) == kPlaying) awaitingPrebuffer.store(true, kRelaxed);
    reverb.Clear();
    echo.Clear();
    bass.Clear();
    if (!keepChorusOnSeek) chorus.Reset();
    if (!selfRendering) output.Reset();
    current = nullptr;   // its data belongs to the old position
    bytesFree = 0;
    samplesSubmitted.store(0, kRelaxed);
    endSilence.store(false, kRelaxed);
    // Lowered after the resets; until then GetCommand keeps answering kSeek.
    seekPending.store(false, kRelaxed);
    SetCurrentThreadPriority(kPrefillPriority);
}

// Returns all the free space, often more than minBytes. With 1000 bytes free and minBytes 4608,
// the buffer is submitted and a fresh one taken. A fresh buffer is not checked against minBytes,
// so minBytes must not exceed bufferSize. An empty span means no buffer or a waiting command.
std::span<uint8_t> PlaybackCore::GetSpace(uint32_t minBytes) {
    if (!current || bytesFree < minBytes) {
        if (current) SubmitCurrent();
        TakeFreeBuffer();
        if (!current) return {};
        // A buffer taken while a stop or seek arrived is kept; the command is answered first.
        if (stopRequested.load(kRelaxed) || seekPending.load(kRelaxed)) return {};
    }
    return {CurrentWritePos(), bytesFree};
}

void PlaybackCore::Commit(uint32_t bytes) {
    if (!current) return;
    bytes = std::min(bytes, bytesFree);
    // Must come before bytesFree shrinks, because CurrentWritePos is computed from it and would
    // point past the new data.
    if (!runsEqualizer) ApplyPreamp(CurrentWritePos(), bytes);
    bytesFree -= bytes;
}

void PlaybackCore::SubmitOrReturnCurrent() {
    if (!current) return;
    if (bytesFree < bufferSize) {
        SubmitCurrent();
        return;
    }
    WaveHeader* h = current;
    current = nullptr;
    bytesFree = 0;
    h->bufferLength = 0;
    h->bytesRecorded = 0;
    output.Queue(h);   // back to the free pool, unplayed
}

// Owns the header from here: each path past the null check passes it to output.Queue once, either
// with its data or with length 0.
void PlaybackCore::SubmitBuffer(WaveHeader* header, uint32_t n) {
    if (!header) return;
    const int fb = FrameBytes();
    const int channels = format.channels;
    const int rate = format.sampleRate;
    const int bits = bitsPerSample;
    n = std::min(n, bufferSize);
    // Without a usable format the buffer goes through empty, and the divisions by fb are skipped.
    if (fb <= 0) n = 0;

    auto giveBack = [&] {
        header->bufferLength = 0;
        header->bytesRecorded = 0;
        output.Queue(header);   // back to the free pool, unplayed
    };

    LockGuard lock(decoderLock);
    // A seek arrived after this buffer was filled: its data is from the old position and the
    // pending seek resets the device anyway. Giving it back keeps at-track-start for the new data.
    if (seekPending.load(kRelaxed)) {
        giveBack();
        return;
    }

    const bool suppress = options.suppressZeroSamples != 0;
    if (sourceType.load(kRelaxed) != kSourceStream && fb > 0) {
        if (atTrackStart.load(kRelaxed)) {
            output.CancelFade();
            if (suppress) {
                const uint32_t s = WaveOutput::SilentBytes(false, header->data, n, channels, bits);
                // A trailing partial frame does not count: with 4-byte frames and n 4098, 4096
                // silent bytes make the whole buffer silent. The position moves on by 1024 frames
                // and atTrackStart stays set, so the next buffer is trimmed too.
                if (s >= n - n % static_cast<uint32_t>(fb)) {
                    giveBack();
                    positionBase.fetch_add(s / fb, kRelaxed);
                    // Released before the sleep, so a waiting seek can take the lock.
                    lock.Release();
                    SleepMs(1);
                    return;
                }
                if (s > 0) {
                    // Moves the sound to the front of the buffer; the ranges may overlap, hence
                    // memmove. The frames cut are added to the position.
                    std::memmove(header->data, header->data + s, n - s);
                    n -= s;
                    positionBase.fetch_add(s / fb, kRelaxed);
                }
            }
            atTrackStart.store(false, kRelaxed);
        } else if (suppress) {
            // The end has been found, so buffers still arriving are dropped until the decode
            // thread acts on kEnd.
            if (endSilence.load(kRelaxed)) {
                giveBack();
                return;
            }
            const int64_t at = positionBase.load(kRelaxed) + samplesSubmitted.load(kRelaxed);
            // Only the last ten seconds are searched, so a quiet passage earlier in the track
            // cannot end it.
            if (at >= totalSamples - 10 * static_cast<int64_t>(rate)) {
                const uint32_t t = WaveOutput::SilentBytes(true, header->data, n, channels, bits);
                // 10 ms in bytes: 16-bit stereo at 44100 gives 2 * 44100 * 2 / 100 = 1764. Shorter
                // silence is kept.
                const int64_t tenMs = static_cast<int64_t>(bits / 8) * rate * channels / 100;
                if (t > tenMs) {
                    endSilence.store(true, kRelaxed);
                    n -= t;
                }
            }
        }
    }

    header->bufferLength = n;
    header->bytesRecorded = n;

    if (n > 0) {
        // These two run on stereo only. The effects work in place, each on the result of the one
        // before, so their order affects the sound.
        if (channels == 2) {
            chorus.Process(bits, header->data, n);
            surround.Process(bits, header->data, n);
        }
        bass.Process(bits, header->data, n);
        echo.Process(bits, header->data, n);
        reverb.Process(bits, header->data, n);
    }

    if (output.GetLevelMetering()) {
        int left = 0, right = 0;
        output.GetLevels(left, right);
        Post(WM_PLAYER_LEVEL, static_cast<uintptr_t>(left), right);
    }

    output.Queue(header);
    // Counts frames left after trimming; frames cut at the start went into positionBase instead.
    if (fb > 0) samplesSubmitted.fetch_add(n / fb, kRelaxed);

    if (awaitingPrebuffer.load(kRelaxed) && state.load(kRelaxed) == kPlaying) {
        const int64_t queued = static_cast<int64_t>(output.QueuedSamples());
        // With 50 percent, 2000 ms and 44100 Hz the threshold is 88200 * 50 / 100 = 44100 samples.
        // AllQueued covers a ring too small to reach it, which would otherwise leave the device
        // paused.
        const int64_t threshold = static_cast<int64_t>(options.prebufferPercent) *
                                  (static_cast<int64_t>(options.bufferMs) * rate / 1000) / 100;
        if (queued >= threshold || output.AllQueued()) EndPrebuffer();
    }
}

static_assert(StreamClient::kTitleMessage == WM_STREAM_TITLE, "the stream client posts the engine's message");

void PlaybackCore::SetPlayState(PlayState s) {
    // SubmitBuffer reads the state under this lock, so a change waits until the buffer in hand is
    // through.
    LockGuard d(decoderLock);
    ChangeState(s);
}

void PlaybackCore::StreamFormatKnown(const StreamFormat& f, bool runsEq) {
    format = f;
    runsEqualizer = runsEq;
    // FrameBytes and the effects use this value, so stream sources must deliver 16-bit samples.
    bitsPerSample = 16;
}

// Pauses the device until SubmitBuffer finds enough queued and calls EndPrebuffer. It must run on
// the decode thread, whose priority it lowers.
void PlaybackCore::RestartPrebuffer() {
    LockGuard d(decoderLock);
    output.Pause();
    awaitingPrebuffer.store(true, kRelaxed);
    SetCurrentThreadPriority(kPrefillPriority);
}

void PlaybackCore::SetStreamTitle(std::u16string_view title) {
    // Leaves room for the terminating zero.
    title = title.substr(0, StreamClient::kTitleChars - 1);
    {
        std::lock_guard<std::mutex> g(textLock_);
        streamTitle_.assign(title);
        std::copy(title.begin(), title.end(), titleBuffer_);
        titleBuffer_[title.size()] = 0;
    }
    // Points to the member buffer, as the caller's view may be gone when the message is handled.
    // Posted after textLock_ is released, which keeps that lock a leaf.
    Post(WM_STREAM_TITLE, reinterpret_cast<uintptr_t>(titleBuffer_), 0);
}

void PlaybackCore::SetStreamError(std::string reason) {
    std::lock_guard<std::mutex> g(textLock_);
    streamError_ = std::move(reason);
}

std::u16string PlaybackCore::StreamTitle() const {
    std::lock_guard<std::mutex> g(textLock_);
    return streamTitle_;
}

std::string PlaybackCore::StreamError() const {
    std::lock_guard<std::mutex> g(textLock_);
    return streamError_;
}

// titleBuffer_ keeps its text, since a message already posted may still point to it.
void PlaybackCore::ForgetStreamTitle() {
    std::lock_guard<std::mutex> g(textLock_);
    streamTitle_.clear();
}

void PlaybackCore::EndPrebuffer() {
    output.Resume();
    awaitingPrebuffer.store(false, kRelaxed);
    SetCurrentThreadPriority(options.decodePriority);
}

// Also lowers stopRequested, so calling it while a decode thread still runs could lose a stop. The
// current buffer is only forgotten here, not returned to the output.
void PlaybackCore::ClearPlaybackFields() {
    current = nullptr;
    bytesFree = 0;
    positionBase.store(0, kRelaxed);
    samplesSubmitted.store(0, kRelaxed);
    endSilence.store(false, kRelaxed);
    awaitingPrebuffer.store(false, kRelaxed);
    stopRequested.store(false, kRelaxed);
    seekPending.store(false, kRelaxed);
}

}  // namespace tl
