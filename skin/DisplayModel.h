#pragma once
// What the skinned display shows and what its taps do, as the main window hands it over. The
// display never reaches the player core itself: the window implements this over its bridge, and
// tests implement it with plain values.
//
// User-interface thread only.
#include <QString>
#include <cstdint>

namespace tl {

class DisplayModel {
public:
    virtual ~DisplayModel() = default;

    // --- what is playing
    // 0 Stopped, 1 Playing, 2 Paused, 3 Preparing (as the engine numbers them).
    virtual int State() const = 0;
    virtual int64_t PositionMs() const = 0;
    virtual int64_t DurationMs() const = 0;
    // The current playlist entry, -1 for none.
    virtual int32_t CurrentIndex() const = 0;
    virtual bool CurrentIsUrl() const = 0;
    // The current entry's row text (its title, or its file name).
    virtual QString CurrentText() const = 0;
    // The current entry's format; zero rate or channels hides the format line.
    virtual int BitRateKbps() const = 0;
    virtual int SampleRate() const = 0;
    virtual int Channels() const = 0;
    // 0 none, 1 all, 2 one.
    virtual int RepeatMode() const = 0;
    virtual bool Shuffle() const = 0;

    // --- streams: phase 2 connecting, 3 buffering, 4 streaming, anything else nothing to say.
    virtual int StreamPhase() const = 0;
    virtual int StreamBufferPercent() const = 0;
    virtual QString StreamTitle() const = 0;

    // --- the title line's overrides: the hold message while it shows (empty: none).
    virtual QString HoldMessage() const = 0;

    // --- A-B repeat marks in ms, -1 unset.
    virtual int32_t MarkA() const = 0;
    virtual int32_t MarkB() const = 0;

    // --- volume: the wave-out volume, left in the low 16 bits, right in the high 16 bits.
    virtual uint32_t Volume() const = 0;
    virtual void SetVolume(uint32_t volume) = 0;

    // --- settings the display reads and its taps toggle
    virtual bool TimeReverse() const = 0;
    virtual void SetTimeReverse(bool on) = 0;
    virtual bool DrawPeek() const = 0;
    // Also switches the engine's level metering.
    virtual void SetDrawPeek(bool on) = 0;
    virtual bool ScrollTitle() const = 0;

    // --- actions
    virtual void Seek(int64_t ms) = 0;
    // A button's command id, run as the menus run it (posted, not nested in the tap).
    virtual void PostCommand(uint16_t id) = 0;
};

}  // namespace tl
