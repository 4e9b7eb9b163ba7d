// The decode thread of one playback: prepares the output, runs the open source, drains the device
// and finishes. It never takes the engine lock (Stop holds it while it waits for this thread), and
// it waits for free buffers holding none of the engine, device or ring locks. It talks to the user
// interface only by posting messages.
#include <algorithm>

#include "engine/PlayerEngine.h"
#include "engine/Source.h"
#include "platform/ThreadPriority.h"
#include "platform/Tick.h"

namespace tl {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr int kDrainSeekCheckMs = 20;
}  // namespace

// State changes here happen under the decoder lock, as Pause's do, so that the posted messages
// come in the order of the changes.
void PlayerEngine::DecodeThread() {
    {
        LockGuard d(core_.decoderLock);
        core_.ChangeState(kPreparing);
    }
    // A stream connects and learns its format before the output can open, and fills its
    // prebuffer before it plays. A stop that arrived meanwhile is not an error.
    if (!source_->BeforeOutput() || !PrepareOutput() || !source_->BeforePlaying()) {
        FinishPlayback(false, !core_.stopRequested.load(kRelaxed));
    } else {
        {
            LockGuard d(core_.decoderLock);
            core_.ChangeState(kPlaying);
        }
        for (;;) {
            const RunResult r = source_->Run();
            if (r == kRunEnd) {
                if (FinishPlayback(true, false)) break;
                continue;   // a seek during the drain: go on from the new position
            }
            FinishPlayback(false, r == kRunError);
            break;
        }
    }
    threadDone_.Set();
}

bool PlayerEngine::PrepareOutput() {
    if (core_.stopRequested.load(kRelaxed)) return false;
    const int channels = core_.format.channels;
    const int rate = core_.format.sampleRate;
    if (!core_.output.Open(channels, rate, core_.bitsPerSample)) return false;
    core_.bufferSize = core_.output.BufferSize();
    core_.output.Pause();
    source_->PrepareRun();
    core_.bass.Design(channels, rate);
    core_.echo.Prepare(channels, rate);
    core_.reverb.Prepare(channels, rate);
    if (channels == 2) core_.chorus.Prepare(rate);
    core_.awaitingPrebuffer.store(true, kRelaxed);
    // stop-requested is cleared by Play before the thread starts: clearing it here could lose a
    // Stop that arrived while the device opened.
    SetCurrentThreadPriority(PlaybackCore::kPrefillPriority);
    return true;
}

bool PlayerEngine::FinishPlayback(bool drain, bool error) {
    // The output carries nothing of a source that plays the sound itself: nothing to drain, and
    // the device is left as it is.
    const bool selfRendering = core_.selfRendering;
    if (selfRendering) {
        core_.SubmitOrReturnCurrent();
        drain = false;
    }
    if (drain) {
        core_.SubmitOrReturnCurrent();
        bool stopped = false;
        while (!core_.output.IsDrained()) {
            {
                // A track shorter than the prebuffer still plays: start the paused device.
                LockGuard d(core_.decoderLock);
                if (core_.awaitingPrebuffer.load(kRelaxed) && core_.state.load(kRelaxed) == kPlaying)
                    core_.EndPrebuffer();
            }
            // Metering shows the tail's levels as it plays; otherwise sleep until a buffer comes
            // back (a stop resets the output, which wakes this), looking for a seek now and then.
            const bool metering = core_.output.GetLevelMetering();
            if (metering)
                SleepMs(1);
            else
                core_.output.WaitForPlayed(std::chrono::milliseconds(kDrainSeekCheckMs));
            if (core_.seekPending.load(kRelaxed)) return false;
            if (core_.stopRequested.load(kRelaxed)) {
                stopped = true;
                break;
            }
            if (metering) {
                int left = 0, right = 0;
                core_.output.GetLevels(left, right);
                core_.Post(WM_PLAYER_LEVEL, static_cast<uintptr_t>(left), right);
            }
        }
        // A seek resets the device, which then counts as drained: it still continues playback.
        if (!stopped && core_.seekPending.load(kRelaxed)) return false;
    }

    // An always-open device stays open between tracks, unless this playback failed.
    if (!selfRendering) {
        if (core_.options.alwaysOpenDevice != 0 && !error)
            core_.output.Reset();
        else
            core_.output.Close();
    }

    core_.echo.Release();
    core_.reverb.Release();
    core_.bass.ForgetFormat();
    core_.chorus.Release();
    source_->ReleaseRun();

    core_.ClearPlaybackFields();

    {
        LockGuard d(core_.decoderLock);
        source_->Rewind();
        // The next Play starts from the beginning: trim and skip the fade as at the first start.
        if (core_.positionBase.load(kRelaxed) == 0) core_.atTrackStart.store(true, kRelaxed);
    }

    core_.Post(WM_PLAYER_LEVEL, 0, 0);
    {
        // Also keeps a Pause (which holds the lock) from turning Stopped into Paused.
        LockGuard d(core_.decoderLock);
        core_.ChangeState(kStopped, error);
    }
    return true;
}

}  // namespace tl
