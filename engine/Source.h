#pragma once
// The contract every kind of source fulfils. The engine owns one instance of each built-in kind
// and offers a path to them in order (plug-ins, MPEG, Ogg Vorbis, WAV); the first that accepts
// becomes the open source.
//
// Threads: Open, Close, Tags run on the user-interface thread inside the engine lock. Seek runs on
// the user-interface thread inside the engine lock and then the decoder lock. Run runs on the
// decode thread, which never takes the engine lock; Rewind runs there at the end of playback.
//
// Inside Run a source follows the rules the buffer pipeline relies on (see PlaybackCore):
//  - take free buffers only through PlaybackCore::TakeFreeBuffer and write PCM in the device format
//    at core.CurrentWritePos(), lowering core.bytesFree;
//  - apply core.ApplyPreamp() to fresh PCM unless the source runs the equaliser itself;
//  - hand full buffers to core.SubmitCurrent(); at end of data the partly filled one is submitted
//    by the engine's drain;
//  - poll core.stopRequested between steps (return kRunStopped);
//  - under core.decoderLock, call core.HandlePendingSeek() before each read or decode step and
//    reset its own decoder state when it returns true;
//  - return kRunEnd once core.endSilence is set.
#include <cstdint>
#include <string>

#include "engine/Types.h"

namespace tl {

enum RunResult : int { kRunEnd = 0, kRunStopped = 1, kRunError = 2 };

class Source {
public:
    virtual ~Source() = default;

    // Accept or refuse the path. On acceptance fill core.format (at least channels and sample
    // rate), core.totalSamples, core.path; refusal leaves nothing open.
    virtual bool Open(const std::u16string& path) = 0;
    virtual RunResult Run() = 0;
    // Reposition to ms * rate / 1000, set the position base, set seek-pending, reset the device.
    // False leaves the position unchanged.
    virtual bool Seek(int64_t ms) = 0;
    virtual void Rewind() = 0;
    virtual void Close() = 0;
    virtual bool Tags(TrackTagInfo& out) { (void)out; return false; }
    // Bits per sample the source delivers (the device opens with them).
    virtual int BitsPerSample() const { return 16; }
    // Called once the output is prepared, before Run (the MPEG source creates its decoder here).
    virtual void PrepareRun() {}
    // Called at the end of playback (release per-playback decoder state).
    virtual void ReleaseRun() {}
};

}  // namespace tl
