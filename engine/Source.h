#pragma once
// The operations every kind of source offers the engine; what a source may ask of the engine is
// engine/DecoderClient.h. The engine owns one instance of each built-in kind, each bound to the
// engine's client, and offers a path to them in order (plug-ins, MPEG, Ogg Vorbis, WAV); the
// first that accepts becomes the open source.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/DecoderClient.h"
#include "engine/Types.h"

namespace tl {

enum RunResult : int { kRunEnd = 0, kRunStopped = 1, kRunError = 2 };

class Source {
public:
    virtual ~Source() = default;

    // User-interface thread, engine lock, stopped. Accept the path and call client.Ready once, or
    // refuse it leaving nothing open. May block on the file (measuring).
    virtual bool Open(const std::u16string& path) = 0;
    // Same thread and lock. Accepts an internet-radio address and calls client.Ready once, or
    // refuses it (only the stream source takes addresses).
    virtual bool OpenUrl(const std::u16string& url) { (void)url; return false; }
    // Same thread and lock. Forgets the open file.
    virtual void Close() = 0;
    // Same thread and lock; false when the format has no tags.
    virtual bool Tags(TrackTagInfo& out) { (void)out; return false; }
    // Same thread, engine lock, while a playback runs: the playing position in ms of a source that
    // plays the sound itself (nothing: the engine counts it from the device).
    virtual std::optional<int64_t> RenderedPositionMs() { return std::nullopt; }

    // User-interface thread, engine and decoder locks held, any state (also while Run waits for
    // space). Repositions the input so that output continues at `frame` or the nearest place
    // before it the format allows; returns the first sample whose output will be kept, or nothing
    // when it cannot (the input then stays where it was). May block on the file.
    virtual std::optional<int64_t> Seek(int64_t frame) = 0;

    // Decode thread, before the output is prepared: a source that learns its format only now (a
    // stream connects and looks at its first bytes) does so here and tells the client. False
    // ends the playback (with the error flag unless a stop was asked for).
    virtual bool BeforeOutput() { return true; }
    // Decode thread, once the device is open and before Run (the MPEG source makes its decoder).
    virtual void PrepareRun() {}
    // Decode thread, after PrepareRun and before the state becomes Playing: waits for what must be
    // there first (a stream's prebuffer). False as for BeforeOutput.
    virtual bool BeforePlaying() { return true; }
    // Decode thread: decode until end of data, a command or an error, through the client.
    virtual RunResult Run() = 0;
    // Decode thread, decoder lock held, after playback: back to the start of the data, decoder
    // state dropped, without telling the engine (it resets its own fields).
    virtual void Rewind() = 0;
    // Decode thread, at the end of playback (release per-playback decoder state).
    virtual void ReleaseRun() {}
};

}  // namespace tl
