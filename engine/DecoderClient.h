#pragma once
// What a source may ask of the engine: the narrow side of the source contract. A source reports
// its format once at open, asks for room in the current device buffer and commits the samples it
// wrote there, and asks what the engine wants next. Everything else (the device buffers and
// their submission, the pipeline, seek handling, the position base, the format fields) belongs
// to the engine; a source never touches engine state directly.
//
// Seeking, and why it is split: the control surface answers a seek synchronously (true/false, and
// GetPosition reports the new place at once), also while stopped or paused when no decode thread
// runs and during the drain after end of data. So the engine calls Source::Seek itself on the
// user-interface thread inside the decoder lock; the source repositions its input and returns the
// first sample whose output will be kept (or nothing: then nothing changed). The engine makes that
// the position base, resets the device and marks the seek pending. The decode thread's source
// learns of it through GetCommand (kSeek) under the same lock, drops its decoder state and calls
// SeekDone. A full hand-off of the seek to the decode thread would need the user-interface thread
// to wait for a thread that may not exist or may be about to finish; this shape has no such wait.
//
// Lock: InputLock is the engine's decoder lock. A source reads its input and checks GetCommand
// under it, so a seek never lands between the check and the read; it decodes outside it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/FileReader.h"
#include "engine/Types.h"
#include "platform/Lock.h"

namespace tl {

class StreamClient;
class PluginSet;

// What a source tells the engine at open.
struct SourceInfo {
    SourceType type = kSourceNone;
    StreamFormat format;            // channels and rate at least; MPEG fills version, layer, kbps, frames
    int bitsPerSample = 16;         // what the source commits (the device opens with it)
    int64_t totalSamples = 0;
    // The source runs the equaliser (and its preamp) itself: commits get no PCM preamp.
    bool runsEqualizer = false;
    // A seek leaves the 3D chorus running (its history is kept across the jump).
    bool keepChorusOnSeek = false;
    // The source plays the sound itself (a decoder plug-in): the engine's output carries nothing
    // for it, so the engine never resets, drains or closes it on the source's behalf.
    bool selfRendering = false;
};

enum class DecoderCommand {
    kNone,
    kStop,   // return kRunStopped
    kSeek,   // drop decoder state, then SeekDone (under InputLock)
    kEnd,    // the engine has heard the end (trailing silence): return kRunEnd
};

class DecoderClient {
public:
    virtual ~DecoderClient() = default;

    // --- user-interface thread, engine lock held, no decode thread running

    // Once from an Open that accepts, before it returns. Never blocks.
    virtual void Ready(const SourceInfo& info) = 0;
    // What the user chose for measuring (scan every frame or estimate). Never blocks.
    virtual const OutputOptions& Options() const = 0;

    // --- user-interface thread inside Source::Seek (engine and decoder locks held)

    // A better length learnt while seeking (a guessed length corrected by a walk of the file).
    virtual void UpdateLength(int64_t totalSamples) = 0;

    // --- any thread that holds InputLock (or, at open and close, the engine lock while stopped)

    // The one file reader the source reads through (opened and closed by the source).
    virtual FileReader& Input() = 0;
    virtual CountedLock& InputLock() = 0;

    // --- decode thread

    // What the engine wants next; stop comes before seek, seek before end. Never blocks. Stable
    // against a seek only while InputLock is held.
    virtual DecoderCommand GetCommand() = 0;
    // The user has paused playback (a source that plays the sound itself pauses too). Never blocks.
    virtual bool UserPaused() const = 0;
    // The decoder plug-ins (null: none loaded). The stream procedure offers a stream its own
    // sniffing refused to them (PluginSet::OpenStream). Any thread; the set outlives every source.
    virtual PluginSet* Plugins() = 0;
    // After kSeek, with InputLock held: the engine drops the buffer being filled, clears the
    // effects and re-arms the prebuffer. Never blocks.
    virtual void SeekDone() = 0;
    // Room in the current device buffer: when it has fewer than minBytes free it is handed on and
    // a fresh one taken, which blocks until the device frees one (a stop ends the wait). Empty
    // when no buffer can be had or a stop or seek is pending (then ask GetCommand; kNone means the
    // device is gone). Must not be called with InputLock held.
    virtual std::span<uint8_t> GetSpace(uint32_t minBytes) = 0;
    // bytes written at the start of the last GetSpace's room. Applies the preamp unless the source
    // runs the equaliser. Never blocks on the device.
    virtual void Commit(uint32_t bytes) = 0;
    // Hands the current buffer on now, even part filled (the next GetSpace takes a fresh one). Runs
    // the pipeline, which takes the decoder lock: must not be called with InputLock held.
    virtual void Flush() = 0;
    // Flush when the current buffer holds anything; an empty one stays for the next GetSpace.
    // Same rules as Flush.
    virtual void FlushFilled() = 0;

    // --- internet radio (decode thread, unless said otherwise)

    // The engine's stream client (any thread; see stream/StreamClient.h for its own rules).
    virtual StreamClient& Stream() = 0;
    virtual void SetStreamPhase(StreamPhase phase) = 0;
    virtual PlayState GetPlayState() const = 0;
    // Posts WM_PLAYER_STATE when the state changes (the re-buffering of a stream).
    virtual void SetPlayState(PlayState s) = 0;
    // The content's format, learnt once connected and before the output is prepared; whether the
    // content's decoder runs the equaliser itself (then commits get no preamp).
    virtual void StreamFormatKnown(const StreamFormat& format, bool runsEqualizer) = 0;
    // The device has played everything it was given: the stream ran dry.
    virtual bool OutputStarved() = 0;
    // Holds the device until the prebuffer share is queued again (after a re-buffer).
    virtual void RestartPrebuffer() = 0;
    // A title the content itself carries (Ogg comments): kept as the engine's stream title and
    // posted as WM_STREAM_TITLE.
    virtual void SetStreamTitle(std::u16string_view title) = 0;
    // Why the stream could not play (empty: no reason to give); GetStreamError reads it.
    virtual void SetStreamError(std::string reason) = 0;
};

}  // namespace tl
